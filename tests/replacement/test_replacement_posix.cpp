// Replacing the destination as POSIX systems have it. First, case by case,
// through korvane-convert: the
// same file as the source, links, special files, another user's files, ACLs
// and attributes, hard links, interruptions, long names, a full disk, and two
// sources of one run meeting in one destination. One row per case; each row
// lays out its own scratch folder and states what must come out.
//
// Every row checks the exit status, the one line on stderr (failure) or
// stdout (success), that every file that was there before is byte-identical
// unless the row says it changes (links and their targets included), the
// metadata the row states, and that no new name is left anywhere in the
// folder. Rows that need root, the system's `nobody`, setfacl and setfattr,
// chattr, a mount namespace, fanotify or seccomp are skipped, with the
// reason, where the machine does not allow them; CI runs as root and runs
// them all.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ConvertedFiles.h"
#include "FaultSupport.h"
#include "Replacement.h"
#include "TestFiles.h"
#include "UPlatform.h"
#include "UReplaceFile.h"

namespace korvane {
namespace {

using test::ReadFile;
using test::ScratchDir;

const std::string kOld = "the destination as it was before\r\n";

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
const std::string kDemo = ReadFile(KORVANE_EXAMPLES "/demo.sdf");
const std::string kDemoOut = ReadFile(KORVANE_EXAMPLES "/demo.asc");

enum Need : unsigned {
  kRoot = 1,               // chown to other users, setuid
  kNobody = 2,             // the system's unprivileged user
  kAclTools = 4,           // setfacl, setfattr, and a file system that keeps them
  kProtectedSymlinks = 8,  // fs.protected_symlinks on (switched on for the row when root)
  kMountNamespace = 16,    // a small tmpfs of its own
  kFanotify = 32,          // pause the conversion at an exact moment
  kSeccomp = 64,           // make O_TMPFILE fail, to try the named temporary file
  kChattr = 128,           // the immutable and append-only flags (root, and a file system with them)
};

std::optional<passwd> Nobody() {
  passwd* entry = ::getpwnam("nobody");
  if (!entry) return std::nullopt;
  return *entry;
}

int Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// What one file looked like: its kind, then its bytes or where it links.
std::string Describe(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return "gone";
  if (S_ISLNK(info.st_mode)) return "link " + std::filesystem::read_symlink(path).string();
  if (S_ISDIR(info.st_mode)) return "folder";
  if (!S_ISREG(info.st_mode)) return "special " + std::to_string(info.st_mode & S_IFMT);
  return "file " + ReadFile(path.string());
}

using Snapshot = std::map<std::string, std::string>;  // relative path -> Describe()

// Every name under `root`, links left unfollowed (some may not be followed).
void Take(const std::string& root, const std::string& under, Snapshot& all) {
  for (const auto& entry : std::filesystem::directory_iterator(root + "/" + under)) {
    std::string name = under.empty() ? entry.path().filename().string()
                                     : under + "/" + entry.path().filename().string();
    all[name] = Describe(entry.path());
    if (all[name] == "folder") Take(root, name, all);
  }
}

Snapshot Take(const std::string& root) {
  Snapshot all;
  Take(root, "", all);
  return all;
}

std::optional<std::string> Attribute(const std::string& path, const char* name) {
  char value[4096];
  ssize_t size = ::lgetxattr(path.c_str(), name, value, sizeof value);
  if (size < 0) return std::nullopt;
  return std::string(value, static_cast<std::size_t>(size));
}

struct stat Stat(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

// What a row lays out and how the converter is run on it.
struct Scene {
  ScratchDir dir;
  std::vector<std::string> args;  // converter arguments, relative to dir
  std::set<std::string> changes;  // files the run may write (replaced or new)
  bool asNobody = false;          // run the converter as `nobody`
  bool namedTemporary = false;    // O_TMPFILE refused
  int interrupt = 0;              // signal sent while the output is being written
  std::string mounted;            // a tmpfs mounted for the row, unmounted after it
  struct stat before {};          // of the file a row's check compares with
  std::map<std::string, std::optional<std::string>> attributesBefore;
  std::string stdinFrom;          // standard input: this file of the folder
  std::string stdinThenNuls;      // standard input: a pipe of these bytes, then NUL bytes without end
  std::string stdoutTo;           // standard output: appended to this file of the folder
  std::string stderrTo;           // standard error: appended to this file of the folder
  bool stdoutToClosedPipe = false;  // standard output: a pipe no one reads, SIGPIPE ignored
  std::vector<gid_t> groups;      // `nobody`'s supplementary groups
  rlim_t fileLimit = 0;           // RLIMIT_NOFILE, when not 0
  bool french = false;            // run under LC_ALL=fr_FR.UTF-8
  std::function<void(Scene&)> meanwhile;  // done while the output is being written
  std::vector<std::string> protectedNames;  // given chattr flags, cleared after the row

  ~Scene() {
    for (const std::string& name : protectedNames) Run("chattr -i -a " + Path(name));
    if (!mounted.empty()) ::umount2(mounted.c_str(), MNT_DETACH);
  }

  std::string Path(const std::string& name) const { return dir.Path(name); }
  std::string Put(const std::string& name, const std::string& bytes) const { return dir.Write(name, bytes); }

  // Records the metadata of `name` for the row's check.
  void Remember(const std::string& name) {
    before = Stat(Path(name));
    for (const char* attribute : {"system.posix_acl_access", "user.note"}) {
      attributesBefore[attribute] = Attribute(Path(name), attribute);
    }
  }

  // The folder and `name` in it belong to `nobody`, who runs the converter.
  void HandToNobody(const std::vector<std::string>& names = {}) {
    passwd nobody = *Nobody();
    ::chown(dir.path().c_str(), nobody.pw_uid, nobody.pw_gid);
    ::chmod(dir.path().c_str(), 0755);
    for (const std::string& name : names) ::chown(Path(name).c_str(), nobody.pw_uid, nobody.pw_gid);
    asNobody = true;
  }
};

struct Result {
  int status = -1;  // exit status, or 128 + the signal that ended it
  std::string out;
  std::string err;
  bool acted = true;  // the interruption was sent
  bool temporaryNamed = false;  // ... while the folder held a new name
  std::string skipped;
};

Result RunConverter(Scene& scene) {
  ScratchDir capture;
  std::string outPath = capture.Path("out");
  std::string errPath = capture.Path("err");
  std::optional<passwd> nobody = Nobody();
  Result r;
  auto start = [&] {
    pid_t pid = ::fork();
    if (pid == 0) {
      auto appendTo = [&](const std::string& name) {
        return ::open(scene.Path(name).c_str(), O_WRONLY | O_APPEND);
      };
      int out = scene.stdoutTo.empty() ? ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)
                                       : appendTo(scene.stdoutTo);
      int err = scene.stderrTo.empty() ? ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)
                                       : appendTo(scene.stderrTo);
      if (scene.stdoutToClosedPipe) {
        int ends[2];
        if (::pipe(ends) != 0) ::_exit(123);
        ::close(ends[0]);
        out = ends[1];
        std::signal(SIGPIPE, SIG_IGN);  // as a shell script's trap may leave it
      }
      ::dup2(out, 1);
      ::dup2(err, 2);
      if (!scene.stdinFrom.empty()) ::dup2(::open(scene.Path(scene.stdinFrom).c_str(), O_RDONLY), 0);
      if (!scene.stdinThenNuls.empty()) {
        // As "cat board.sdf /dev/zero |": a writer that stops only when
        // the converter closes the pipe.
        int ends[2];
        if (::pipe(ends) != 0) ::_exit(123);
        if (::fork() == 0) {
          ::close(ends[0]);
          static const char zeros[65536] = {};
          const std::string& text = scene.stdinThenNuls;
          if (::write(ends[1], text.data(), text.size()) == static_cast<ssize_t>(text.size())) {
            while (::write(ends[1], zeros, sizeof zeros) > 0) {
            }
          }
          ::_exit(0);
        }
        ::close(ends[1]);
        ::dup2(ends[0], 0);
      }
      ::close_range(3, ~0U, 0);  // the converter starts with its three streams only
      if (scene.french) ::setenv("LC_ALL", "fr_FR.UTF-8", 1);
      // No user's footprint table: a scene run as nobody keeps root's HOME,
      // which nobody may not search, and the converter rightly fails there.
      ::setenv("XDG_CONFIG_HOME", "/nonexistent/korvane-test-config", 1);
      ::alarm(120);
      if (::chdir(scene.dir.path().c_str()) != 0) ::_exit(126);
      if (scene.namedTemporary && !test::RefuseUnnamedFiles()) ::_exit(125);
      if (scene.asNobody && (::setgroups(scene.groups.size(), scene.groups.data()) != 0 ||
                             ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)) {
        ::_exit(124);
      }
      if (scene.fileLimit != 0) {
        rlimit limit{scene.fileLimit, scene.fileLimit};
        ::setrlimit(RLIMIT_NOFILE, &limit);
      }
      std::vector<char*> argv{const_cast<char*>(KORVANE_CONVERT)};
      for (const std::string& a : scene.args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(KORVANE_CONVERT, argv.data());
      ::_exit(127);
    }
    return pid;
  };
  int wstatus = 0;
  if (scene.interrupt != 0 || scene.meanwhile) {
    std::size_t names = scene.dir.Names().size();
    auto interrupt = [&](pid_t child) {
      r.temporaryNamed = scene.dir.Names().size() > names;
      if (scene.meanwhile) {
        scene.meanwhile(scene);
      } else {
        ::kill(child, scene.interrupt);
      }
    };
    test::PausedRun run =
        test::RunPausedAtRead(scene.Path(scene.args.front()), scene.dir.path(), start, interrupt);
    r.skipped = run.skipped;
    r.acted = run.acted;
    wstatus = run.status;
  } else {
    pid_t pid = start();
    while (::waitpid(pid, &wstatus, 0) < 0) {
    }
  }
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  r.out = ReadFile(outPath);
  r.err = ReadFile(errPath);
  return r;
}

// fs.protected_symlinks switched on while a row runs, when it is off (some
// machines and containers leave it off; Debian turns it on). Rows that need
// it take turns through a lock, so that one row's restoring the setting
// never pulls it from under another that runs in parallel.
class ProtectedSymlinks {
 public:
  static constexpr const char* kSetting = "/proc/sys/fs/protected_symlinks";
  std::string Enable() {
    lock_ = ::open("/tmp/korvane-protected-symlinks.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_ < 0 || ::flock(lock_, LOCK_EX) != 0) return "cannot take the lock on fs.protected_symlinks";
    was_ = ReadFile(kSetting);
    if (was_.empty()) return "fs.protected_symlinks cannot be read";
    if (was_[0] != '0') return {};
    if (!Write("1")) return "fs.protected_symlinks is off and cannot be switched on here";
    restore_ = true;
    return {};
  }
  ~ProtectedSymlinks() {
    if (restore_) Write(was_);
    if (lock_ >= 0) ::close(lock_);
  }

 private:
  static bool Write(const std::string& value) {
    std::ofstream setting(kSetting);
    setting << value;
    setting.flush();
    return static_cast<bool>(setting);
  }
  int lock_ = -1;
  std::string was_;
  bool restore_ = false;
};

// A mount namespace of this test process's own, so that a tmpfs mounted for
// a row is seen by nothing else on the machine.
std::string OwnMountNamespace() {
  static std::string why = [] {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return std::string("no mount namespace of its own: ") + std::strerror(errno);
    }
    return std::string();
  }();
  return why;
}

// Why a row cannot run here, or "".
std::string Unmet(unsigned needs) {
  if ((needs & (kRoot | kProtectedSymlinks | kMountNamespace)) && ::geteuid() != 0) return "needs root";
  if ((needs & kNobody) && !Nobody()) return "needs the system's user nobody";
  if ((needs & kAclTools) && (Run("command -v setfacl") != 0 || Run("command -v setfattr") != 0)) {
    return "needs setfacl and setfattr (Debian packages acl and attr)";
  }
  if ((needs & kChattr) && ::geteuid() != 0) return "needs root to set the immutable and append-only flags";
  if (needs & kMountNamespace) return OwnMountNamespace();
  return {};
}

struct Row {
  const char* name;
  unsigned needs;
  std::function<std::string(Scene&)> build;  // lays the folder out; returns why it cannot, or ""
  int status;
  const char* err;  // what the one line on stderr says; nullptr: stderr stays empty
  const char* out;  // what the one line on stdout says; nullptr: stdout stays empty
  std::function<void(Scene&, const Result&)> check = nullptr;  // contents and metadata as stated
};

std::string LongName(std::size_t bytes, const char* extension) {
  return std::string(bytes - 4, 'n') + extension;
}

void ExpectMetadataKept(Scene& s, const std::string& name) {
  struct stat after = Stat(s.Path(name));
  EXPECT_EQ(after.st_uid, s.before.st_uid);
  EXPECT_EQ(after.st_gid, s.before.st_gid);
  EXPECT_EQ(after.st_mode, s.before.st_mode);
  for (const auto& [attribute, value] : s.attributesBefore) {
    EXPECT_EQ(Attribute(s.Path(name), attribute.c_str()), value) << attribute;
  }
  EXPECT_EQ(ReadFile(s.Path(name)), kDemoOut);
}

// Lays out a netlist `sdf` and an old destination `asc`, the run converting
// `sdf` and allowed to change `asc`.
void ReplaceOld(Scene& s, const std::string& sdf, const std::string& asc, const std::string& netlist = kDemo) {
  s.Put(sdf, netlist);
  s.Put(asc, kOld);
  s.args = {sdf};
  s.changes = {asc};
}

// chattr `flags` ("+i", "+a") on a name of the scene, cleared after the row;
// why it cannot be done here, or "".
std::string Protect(Scene& s, const std::string& name, const char* flags) {
  if (Run(std::string("chattr ") + flags + " " + s.Path(name)) != 0) {
    return "chattr " + std::string(flags) + " fails here (no CAP_LINUX_IMMUTABLE, or a file system without it)";
  }
  s.protectedNames.push_back(name);
  return {};
}

// The ACL as getfacl shows it, without its comments.
std::string Acl(const std::string& path) {
  std::string text;
  if (FILE* pipe = ::popen(("getfacl -cp '" + path + "' 2>/dev/null").c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    ::pclose(pipe);
  }
  return text;
}

// A tmpfs of `options` mounted on `name` for the row; why it cannot be, or "".
std::string MountTmpfs(Scene& s, const std::string& name, const char* options) {
  s.mounted = s.Path(name);
  ::mkdir(s.mounted.c_str(), 0755);
  if (::mount("tmpfs", s.mounted.c_str(), "tmpfs", 0, options) != 0) {
    s.mounted.clear();
    return std::string("cannot mount a tmpfs: ") + std::strerror(errno);
  }
  return {};
}

const char* const kSameFile = "sont le même fichier";
const char* const kNotRegular = "la destination n'est pas un fichier ordinaire";
const char* const kReadOnly = "la destination est en lecture seule";
const int kInterrupted = 128;

const Row kRows[] = {
    // 1. The destination is the source: the converter refuses and touches nothing.
    {"1_DestinationLinksToTheSource", 0,
     [](Scene& s) {
       s.Put("e.sdf", kDemo);
       ::symlink("e.sdf", s.Path("e.asc").c_str());
       s.args = {"e.sdf"};
       return std::string();
     },
     1, kSameFile, nullptr},
    {"1_SourceLinksToTheDestination", 0,
     [](Scene& s) {
       s.Put("a.asc", kDemo);
       ::symlink("a.asc", s.Path("a.sdf").c_str());
       s.args = {"a.sdf"};
       return std::string();
     },
     1, kSameFile, nullptr},
    {"1_AscSourceIsItsOwnDestination", 0,
     [](Scene& s) {
       s.Put("c.asc", kDemo);
       s.args = {"c.asc"};
       return std::string();
     },
     1, kSameFile, nullptr},
    {"1_DestinationIsAHardLinkOfTheSource", 0,
     [](Scene& s) {
       s.Put("h.sdf", kDemo);
       ::link(s.Path("h.sdf").c_str(), s.Path("h.asc").c_str());
       s.args = {"h.sdf"};
       return std::string();
     },
     1, kSameFile, nullptr},

    // 2. Not a regular file: refused, the special file stays what it was.
    // The device is a twin of /dev/null made in the scratch folder, so that
    // a fault here breaks nothing outside it.
    {"2_DestinationLinksToADevice", kRoot,
     [](Scene& s) {
       if (::mknod(s.Path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
         return std::string("cannot make a device node here: ") + std::strerror(errno);
       }
       s.Put("m.sdf", kDemo);
       ::symlink("null", s.Path("m.asc").c_str());
       s.args = {"m.sdf"};
       return std::string();
     },
     1, kNotRegular, nullptr,
     [](Scene& s, const Result&) { EXPECT_TRUE(S_ISCHR(Stat(s.Path("null")).st_mode)); }},
    {"2_DestinationIsANamedPipe", 0,
     [](Scene& s) {
       s.Put("p.sdf", kDemo);
       ::mkfifo(s.Path("p.asc").c_str(), 0644);
       s.args = {"p.sdf"};
       return std::string();
     },
     1, kNotRegular, nullptr},

    // 3. Links reached as the kernel lets this user reach them. A link that
    // another user planted in a sticky world-writable folder is not followed
    // by root, towards a root-only file or towards a name that does not
    // exist yet; a link that leads nowhere is never followed into a new file.
    {"3_PlantedLinkToARootOnlyFile", kRoot | kNobody | kProtectedSymlinks,
     [](Scene& s) {
       ::mkdir(s.Path("pub").c_str(), 01777);
       ::chmod(s.Path("pub").c_str(), 01777);
       ::chmod(s.Put("secret", "root only\n").c_str(), 0600);
       s.Put("pub/board.sdf", kDemo);
       ::symlink("../secret", s.Path("pub/board.asc").c_str());
       ::lchown(s.Path("pub/board.asc").c_str(), Nobody()->pw_uid, Nobody()->pw_gid);
       s.args = {"pub/board.sdf"};
       s.Remember("secret");
       return std::string();
     },
     1, "destination inaccessible", nullptr,
     [](Scene& s, const Result&) {
       struct stat after = Stat(s.Path("secret"));
       EXPECT_EQ(after.st_mode, s.before.st_mode);
       EXPECT_EQ(after.st_uid, 0u);
     }},
    {"3_PlantedLinkToAFileNotYetThere", kRoot | kNobody | kProtectedSymlinks,
     [](Scene& s) {
       ::mkdir(s.Path("pub").c_str(), 01777);
       ::chmod(s.Path("pub").c_str(), 01777);
       s.Put("pub/board.sdf", kDemo);
       ::symlink("../created", s.Path("pub/board.asc").c_str());
       ::lchown(s.Path("pub/board.asc").c_str(), Nobody()->pw_uid, Nobody()->pw_gid);
       s.args = {"pub/board.sdf"};
       return std::string();
     },
     1, "destination inaccessible", nullptr},
    {"3_LinkToAFileThatDoesNotExist", 0,
     [](Scene& s) {
       s.Put("n.sdf", kDemo);
       ::symlink("made-by-the-link.asc", s.Path("n.asc").c_str());
       s.args = {"n.sdf"};
       return std::string();
     },
     1, "la destination est un lien vers un fichier qui n'existe pas", nullptr},

    // 4. What the replaced file keeps: owner and group where this user may
    // set them, the mode exactly but never wider, ACL and user attributes.
    {"4_OwnerGroupModeAclAndAttributesAsRoot", kRoot | kAclTools,
     [](Scene& s) {
       ReplaceOld(s, "a.sdf", "a.asc");
       ::chown(s.Path("a.asc").c_str(), 1, 1);
       ::chmod(s.Path("a.asc").c_str(), 0640);
       // The ACL's mask (rw-) shows as the group bits; the owning group keeps r--.
       if (Run("setfacl -m u:nobody:rw " + s.Path("a.asc")) != 0 ||
           Run("setfattr -n user.note -v kept " + s.Path("a.asc")) != 0) {
         return std::string("this file system keeps no ACL or user attribute");
       }
       s.Remember("a.asc");
       return std::string();
     },
     0, nullptr, "a.sdf",
     [](Scene& s, const Result&) {
       ASSERT_TRUE(s.attributesBefore["system.posix_acl_access"].has_value());
       ExpectMetadataKept(s, "a.asc");
     }},
    {"4_SetIdBitsStayWithTheirOwnerAsRoot", kRoot | kNobody,
     [](Scene& s) {
       ReplaceOld(s, "su.sdf", "su.asc");
       ::chown(s.Path("su.asc").c_str(), Nobody()->pw_uid, Nobody()->pw_gid);
       ::chmod(s.Path("su.asc").c_str(), 06755);
       s.Remember("su.asc");
       return std::string();
     },
     0, nullptr, "su.sdf",
     [](Scene& s, const Result&) { ExpectMetadataKept(s, "su.asc"); }},
    {"4_GroupMemberKeepsTheGroupLosesTheSetIdBits", kRoot | kNobody,
     [](Scene& s) {
       ReplaceOld(s, "g.sdf", "g.asc");
       s.HandToNobody({"g.sdf"});
       ::chown(s.Path("g.asc").c_str(), 0, Nobody()->pw_gid);
       ::chmod(s.Path("g.asc").c_str(), 02664);
       return std::string();
     },
     0, nullptr, "g.sdf",
     [](Scene& s, const Result&) {
       struct stat after = Stat(s.Path("g.asc"));
       EXPECT_EQ(after.st_uid, Nobody()->pw_uid);  // nobody may not give it back to root
       EXPECT_EQ(after.st_gid, Nobody()->pw_gid);
       EXPECT_EQ(after.st_mode & 07777, 0664u);
       EXPECT_EQ(ReadFile(s.Path("g.asc")), kDemoOut);
     }},
    {"4_OutsiderGetsGroupBitsNoWiderThanOthers", kRoot | kNobody,
     [](Scene& s) {
       ReplaceOld(s, "o.sdf", "o.asc");
       s.HandToNobody({"o.sdf"});
       ::chown(s.Path("o.asc").c_str(), 0, 0);
       ::chmod(s.Path("o.asc").c_str(), 04662);  // others may write, not read
       return std::string();
     },
     0, nullptr, "o.sdf",
     [](Scene& s, const Result&) {
       struct stat after = Stat(s.Path("o.asc"));
       EXPECT_EQ(after.st_uid, Nobody()->pw_uid);
       EXPECT_EQ(after.st_gid, Nobody()->pw_gid);
       // Set-id bits gone; nobody's group may not read what others could not.
       EXPECT_EQ(after.st_mode & 07777, 0622u);
     }},
    {"4_FolderDefaultAclIsNotGivenToTheReplacedFile", kAclTools,
     [](Scene& s) {
       ::mkdir(s.Path("d").c_str(), 0755);
       if (Run("setfacl -d -m u:nobody:rwx " + s.Path("d")) != 0) {
         return std::string("this file system keeps no ACL");
       }
       ReplaceOld(s, "d/x.sdf", "d/x.asc");
       Run("setfacl -b " + s.Path("d/x.asc"));
       ::chmod(s.Path("d/x.asc").c_str(), 0600);
       s.Remember("d/x.asc");
       return std::string();
     },
     0, nullptr, "d/x.sdf",
     [](Scene& s, const Result&) {
       ASSERT_FALSE(s.attributesBefore["system.posix_acl_access"].has_value());
       ExpectMetadataKept(s, "d/x.asc");
     }},

    // 5. Hard links: the replacement stays whole or nothing, so the other
    // name keeps the old text, and the success line says so.
    {"5_OtherHardLinksKeepTheOldText", 0,
     [](Scene& s) {
       ReplaceOld(s, "a.sdf", "a.asc");
       ::link(s.Path("a.asc").c_str(), s.Path("b.asc").c_str());
       return std::string();
     },
     0, nullptr, "avertissement) ; 1 autre lien physique garde l'ancien texte",
     [](Scene& s, const Result&) {
       EXPECT_EQ(ReadFile(s.Path("a.asc")), kDemoOut);
       EXPECT_EQ(Stat(s.Path("b.asc")).st_nlink, 1u);
     }},

    // 6. Interrupted while the output is being written: the old file stays,
    // no temporary is left, and the program ends as the signal would end it.
    // Unnamed temporaries need no cleaning, even after SIGKILL; named ones
    // (file systems without O_TMPFILE) are removed by the handler.
    {"6_InterruptedBySigint", kFanotify,
     [](Scene& s) {
       ReplaceOld(s, "net.sdf", "net.asc", test::SyntheticNetlist(100000));
       s.changes.clear();
       s.interrupt = SIGINT;
       return std::string();
     },
     kInterrupted + SIGINT, nullptr, nullptr},
    {"6_InterruptedBySigterm", kFanotify,
     [](Scene& s) {
       ReplaceOld(s, "net.sdf", "net.asc", test::SyntheticNetlist(100000));
       s.changes.clear();
       s.interrupt = SIGTERM;
       return std::string();
     },
     kInterrupted + SIGTERM, nullptr, nullptr},
    {"6_KilledBySigkill", kFanotify,
     [](Scene& s) {
       ReplaceOld(s, "net.sdf", "net.asc", test::SyntheticNetlist(100000));
       s.changes.clear();
       s.interrupt = SIGKILL;
       return std::string();
     },
     kInterrupted + SIGKILL, nullptr, nullptr},
    {"6_InterruptedBySigintWithANamedTemporary", kFanotify | kSeccomp,
     [](Scene& s) {
       ReplaceOld(s, "net.sdf", "net.asc", test::SyntheticNetlist(100000));
       s.changes.clear();
       s.interrupt = SIGINT;
       s.namedTemporary = true;
       return std::string();
     },
     kInterrupted + SIGINT, nullptr, nullptr},
    {"6_InterruptedBySigtermWithANamedTemporary", kFanotify | kSeccomp,
     [](Scene& s) {
       ReplaceOld(s, "net.sdf", "net.asc", test::SyntheticNetlist(100000));
       s.changes.clear();
       s.interrupt = SIGTERM;
       s.namedTemporary = true;
       return std::string();
     },
     kInterrupted + SIGTERM, nullptr, nullptr},
    // Every other signal whose default ends the program alike.
    {"6_InterruptedBySighupWithANamedTemporary", kFanotify | kSeccomp,  // the terminal closed, the ssh session lost
     [](Scene& s) {
       ReplaceOld(s, "net.sdf", "net.asc", test::SyntheticNetlist(100000));
       s.changes.clear();
       s.interrupt = SIGHUP;
       s.namedTemporary = true;
       return std::string();
     },
     kInterrupted + SIGHUP, nullptr, nullptr},
    {"6_InterruptedBySigquitWithANamedTemporary", kFanotify | kSeccomp,  // the terminal's quit key
     [](Scene& s) {
       ReplaceOld(s, "net.sdf", "net.asc", test::SyntheticNetlist(100000));
       s.changes.clear();
       s.interrupt = SIGQUIT;
       s.namedTemporary = true;
       return std::string();
     },
     kInterrupted + SIGQUIT, nullptr, nullptr},
    {"6_InterruptedBySigusr1WithANamedTemporary", kFanotify | kSeccomp,  // a signal of a user's own
     [](Scene& s) {
       ReplaceOld(s, "net.sdf", "net.asc", test::SyntheticNetlist(100000));
       s.changes.clear();
       s.interrupt = SIGUSR1;
       s.namedTemporary = true;
       return std::string();
     },
     kInterrupted + SIGUSR1, nullptr, nullptr},
    {"6_InterruptedBySigalrmWithANamedTemporary", kFanotify | kSeccomp,  // a timer run out
     [](Scene& s) {
       ReplaceOld(s, "net.sdf", "net.asc", test::SyntheticNetlist(100000));
       s.changes.clear();
       s.interrupt = SIGALRM;
       s.namedTemporary = true;
       return std::string();
     },
     kInterrupted + SIGALRM, nullptr, nullptr},

    // 7. Read-only destinations are refused, even by root who could write them.
    {"7_ReadOnlyAsRoot", 0,
     [](Scene& s) {
       ReplaceOld(s, "r.sdf", "r.asc");
       s.changes.clear();
       ::chmod(s.Path("r.asc").c_str(), 0444);
       return std::string();
     },
     1, kReadOnly, nullptr},
    {"7_ReadOnlyAsItsOwner", kRoot | kNobody,
     [](Scene& s) {
       ReplaceOld(s, "r.sdf", "r.asc");
       s.changes.clear();
       s.HandToNobody({"r.sdf", "r.asc"});
       ::chmod(s.Path("r.asc").c_str(), 0444);
       return std::string();
     },
     1, kReadOnly, nullptr},

    // 8. The longest legal names, with the unnamed temporary and with the
    // shortened name of a named one.
    {"8_DestinationNameOf255Bytes", 0,
     [](Scene& s) {
       ReplaceOld(s, LongName(255, ".sdf"), LongName(255, ".asc"));
       return std::string();
     },
     0, nullptr, "(9 composants, 7 nets, ",
     [](Scene& s, const Result&) { EXPECT_EQ(ReadFile(s.Path(LongName(255, ".asc"))), kDemoOut); }},
    {"8_DestinationNameOf248Bytes", 0,
     [](Scene& s) {
       ReplaceOld(s, LongName(248, ".sdf"), LongName(248, ".asc"));
       return std::string();
     },
     0, nullptr, "(9 composants, 7 nets, ",
     [](Scene& s, const Result&) { EXPECT_EQ(ReadFile(s.Path(LongName(248, ".asc"))), kDemoOut); }},
    {"8_DestinationNameOf255BytesWithANamedTemporary", kSeccomp,
     [](Scene& s) {
       ReplaceOld(s, LongName(255, ".sdf"), LongName(255, ".asc"));
       s.namedTemporary = true;
       return std::string();
     },
     0, nullptr, "(9 composants, 7 nets, ",
     [](Scene& s, const Result&) { EXPECT_EQ(ReadFile(s.Path(LongName(255, ".asc"))), kDemoOut); }},

    // 9. The disk fills up in the middle of the output: one error, which
    // names no source line, since none is at fault.
    {"9_DiskFullNamesNoSourceLine", kRoot | kMountNamespace,
     [](Scene& s) {
       s.mounted = s.Path("full");
       ::mkdir(s.mounted.c_str(), 0755);
       if (::mount("tmpfs", s.mounted.c_str(), "tmpfs", 0, "size=4m") != 0) {
         s.mounted.clear();
         return std::string("cannot mount a tmpfs: ") + std::strerror(errno);
       }
       ReplaceOld(s, "full/net.sdf", "full/net.asc", test::SyntheticNetlist(40000));
       s.changes.clear();
       // Fill the disk, then leave room for a little of the output only.
       int fd = ::open(s.Path("full/filler").c_str(), O_WRONLY | O_CREAT, 0644);
       std::string block(64 * 1024, 'x');
       off_t size = 0;
       for (ssize_t n; (n = ::write(fd, block.data(), block.size())) > 0;) size += n;
       ::ftruncate(fd, size > 300 * 1024 ? size - 300 * 1024 : 0);
       ::close(fd);
       return std::string();
     },
     1, "plus de place sur le disque", nullptr,
     [](Scene&, const Result& r) { EXPECT_EQ(r.err.rfind("full/net.sdf: ", 0), 0u) << r.err; }},

    // 10. Two sources of one run meet in one destination: the second is
    // refused, naming the first, whose result stays.
    {"10_TwoSourcesOneDestination", 0,
     [](Scene& s) {
       s.Put("a.sdf", kDemo);
       s.Put("a.SDF", test::SyntheticNetlist(3));
       s.args = {"a.sdf", "a.SDF"};
       s.changes = {"a.asc"};
       return std::string();
     },
     1, "a.SDF: erreur : « a.asc » est déjà la destination de « a.sdf »",
     "a.sdf → a.asc",
     [](Scene& s, const Result&) { EXPECT_EQ(ReadFile(s.Path("a.asc")), kDemoOut); }},

    // 11. Standard input redirected from a file is that file: it may not be
    // the destination, by its name or through /dev/stdin.
    {"11_StandardInputIsTheDestination", 0,
     [](Scene& s) {
       s.Put("board.sdf", kDemo);
       s.stdinFrom = "board.sdf";
       s.args = {"-", "-o", "board.sdf"};
       return std::string();
     },
     1, "(entrée standard): erreur : « (entrée standard) » et « board.sdf » sont le même fichier",
     nullptr},
    {"11_StandardInputIsDevStdin", 0,
     [](Scene& s) {
       s.Put("board.sdf", kDemo);
       s.stdinFrom = "board.sdf";
       s.args = {"-", "-o", "/dev/stdin"};
       return std::string();
     },
     1, kSameFile, nullptr},

    // 12. A folder shared through a default ACL: another member of the
    // named group replaces a file first written by someone else. The file
    // changes group (nobody may not keep daemon's), so the owning group's
    // own entry is cut down; the mask and the named group stay as they were.
    {"12_SharedAclKeepsItsMaskWhenTheGroupChanges", kRoot | kNobody | kAclTools,
     [](Scene& s) {
       group* users = ::getgrnam("users");
       if (!users) return std::string("needs the system's group users");
       ::mkdir(s.Path("shared").c_str(), 0755);
       if (Run("setfacl -m g:users:rwx -d -m g:users:rwx " + s.Path("shared")) != 0) {
         return std::string("this file system keeps no ACL");
       }
       ReplaceOld(s, "shared/b.sdf", "shared/b.asc");
       ::chown(s.Path("shared/b.asc").c_str(), 1, 1);  // daemon's, through the default ACL
       ::chmod(s.dir.path().c_str(), 0755);
       s.asNobody = true;
       s.groups = {users->gr_gid};
       s.Remember("shared/b.asc");
       return std::string();
     },
     0, nullptr, "shared/b.sdf",
     [](Scene& s, const Result&) {
       EXPECT_EQ(Stat(s.Path("shared/b.asc")).st_uid, Nobody()->pw_uid);
       EXPECT_EQ(Stat(s.Path("shared/b.asc")).st_gid, Nobody()->pw_gid);
       EXPECT_EQ(Acl(s.Path("shared/b.asc")),
                 "user::rw-\ngroup::r--\ngroup:users:rwx\t#effective:rw-\nmask::rw-\nother::r--\n\n");
       EXPECT_EQ(Stat(s.Path("shared/b.asc")).st_mode & 07777, s.before.st_mode & 07777);
       EXPECT_EQ(ReadFile(s.Path("shared/b.asc")), kDemoOut);
     }},

    // 13. The system's errors in French whatever the locale: a destination
    // that is a link loop, a busy mount point, a file that appeared while the
    // output was written, a closed pipe, too many open files.
    {"13_LinkLoopInFrench", 0,
     [](Scene& s) {
       s.Put("l.sdf", kDemo);
       ::symlink("l.asc", s.Path("l.asc").c_str());
       s.args = {"l.sdf"};
       s.french = true;
       return std::string();
     },
     1, "destination inaccessible « l.asc » : trop de liens symboliques à suivre", nullptr},
    {"13_BusyMountPointInFrench", kRoot | kMountNamespace,
     [](Scene& s) {
       ReplaceOld(s, "b.sdf", "b.asc");
       s.changes.clear();
       s.Put("mounted", "a file mounted over b.asc\n");
       if (::mount(s.Path("mounted").c_str(), s.Path("b.asc").c_str(), nullptr, MS_BIND, nullptr) != 0) {
         return std::string("cannot bind-mount a file: ") + std::strerror(errno);
       }
       s.mounted = s.Path("b.asc");
       s.french = true;
       return std::string();
     },
     1, "impossible de remplacer « b.asc » : ressource occupée", nullptr},
    {"13_FileAppearedMeanwhileInFrench", kFanotify,
     [](Scene& s) {
       s.Put("net.sdf", test::SyntheticNetlist(100000));
       s.args = {"net.sdf"};
       s.changes = {"net.asc"};
       s.meanwhile = [](Scene& scene) { scene.Put("net.asc", kOld); };
       s.french = true;
       return std::string();
     },
     1, "impossible de créer « net.asc » : un fichier de ce nom existe déjà", nullptr,
     [](Scene& s, const Result&) { EXPECT_EQ(ReadFile(s.Path("net.asc")), kOld); }},
    {"13_ClosedPipeInFrench", 0,
     [](Scene& s) {
       s.Put("p.sdf", kDemo);
       s.args = {"p.sdf", "-o", "-"};
       s.stdoutToClosedPipe = true;
       s.french = true;
       return std::string();
     },
     1, "p.sdf: erreur : écriture impossible sur la sortie standard : tube fermé", nullptr},
    {"13_TooManyOpenFilesInFrench", 0,
     [](Scene& s) {
       if (kSanitized) {
         // UBSan tells memory it may read by writing it into a pipe: with no
         // descriptor left, it reports the converter's own objects as bad.
         return std::string("the sanitizers' runtime needs file descriptors of its own");
       }
       s.Put("f.sdf", kDemo);
       s.args = {"f.sdf"};
       s.fileLimit = 4;  // the three streams and the source
       s.french = true;
       return std::string();
     },
     1, ": trop de fichiers ouverts par le programme", nullptr},

    // 14. What the file system itself protects, and what it has run out of,
    // said as such rather than as a permission or a full disk.
    {"14_ImmutableDestination", kChattr,
     [](Scene& s) {
       ReplaceOld(s, "i.sdf", "i.asc");
       s.changes.clear();
       return Protect(s, "i.asc", "+i");
     },
     1, "la destination est protégée contre toute modification (attribut immuable", nullptr},
    {"14_ImmutableDestinationAsItsOwner", kChattr | kNobody,
     [](Scene& s) {
       ReplaceOld(s, "i.sdf", "i.asc");
       s.changes.clear();
       s.HandToNobody({"i.sdf", "i.asc"});
       return Protect(s, "i.asc", "+i");
     },
     1, "la destination est protégée contre toute modification (attribut immuable", nullptr},
    {"14_AppendOnlyDestination", kChattr,
     [](Scene& s) {
       ReplaceOld(s, "a.sdf", "a.asc");
       s.changes.clear();
       return Protect(s, "a.asc", "+a");
     },
     1, "la destination n'accepte que des ajouts", nullptr},
    {"14_AppendOnlyFolder", kChattr,
     [](Scene& s) {
       ::mkdir(s.Path("d").c_str(), 0755);
       ReplaceOld(s, "d/a.sdf", "d/a.asc");
       s.changes.clear();
       return Protect(s, "d", "+a");
     },
     1, "le dossier de la destination n'accepte que des ajouts", nullptr},
    {"14_NoInodeLeft", kRoot | kMountNamespace,
     [](Scene& s) {
       std::string why = MountTmpfs(s, "few", "size=4m,nr_inodes=16");
       if (!why.empty()) return why;
       s.Put("few/n.sdf", kDemo);
       s.args = {"few/n.sdf"};
       for (int k = 0; k < 64; ++k) {
         int fd = ::open(s.Path("few/filler" + std::to_string(k)).c_str(), O_WRONLY | O_CREAT, 0644);
         if (fd < 0) break;
         ::close(fd);
       }
       return std::string();
     },
     1, "plus d'inode libre sur le système de fichiers", nullptr},

    // 15. Names with control bytes: each message stays one line, and no
    // escape sequence reaches the terminal.
    {"15_NameWithLineFeedTabAndEscapeOnSuccess", 0,
     [](Scene& s) {
       s.Put("bad\nna\tme\x1b[31m.sdf", kDemo);
       s.args = {"bad\nna\tme\x1b[31m.sdf"};
       s.changes = {"bad\nna\tme\x1b[31m.asc"};
       return std::string();
     },
     0, nullptr, "bad\\nna\\tme\\x1b[31m.sdf → bad\\nna\\tme\\x1b[31m.asc (9 composants"},
    {"15_NameWithLineFeedOnFailure", 0,
     [](Scene& s) {
       s.Put("p\n.sdf", kDemo);
       ::mkfifo(s.Path("p\n.asc").c_str(), 0644);
       s.args = {"p\n.sdf"};
       return std::string();
     },
     1, "p\\n.sdf: erreur : la destination n'est pas un fichier ordinaire : « p\\n.asc »", nullptr},

    // 16. A destination that is the converter's own standard output or error
    // is written to that stream: a log the shell appends to keeps what it
    // had, and what comes after.
    {"16_DevStdoutAppendedToALog", 0,
     [](Scene& s) {
       s.Put("a.sdf", kDemo);
       s.Put("log", "before\n");
       s.args = {"a.sdf", "-o", "/dev/stdout"};
       s.stdoutTo = "log";
       s.changes = {"log"};
       return std::string();
     },
     0, "a.sdf → /dev/stdout (9 composants", nullptr,
     [](Scene& s, const Result&) { EXPECT_EQ(ReadFile(s.Path("log")), "before\n" + kDemoOut); }},
    {"16_ProcSelfFdAppendedToALog", 0,
     [](Scene& s) {
       s.Put("a.sdf", kDemo);
       s.Put("log", "before\n");
       s.args = {"a.sdf", "-o", "/proc/self/fd/1"};
       s.stdoutTo = "log";
       s.changes = {"log"};
       return std::string();
     },
     0, "a.sdf → /proc/self/fd/1 (9 composants", nullptr,
     [](Scene& s, const Result&) { EXPECT_EQ(ReadFile(s.Path("log")), "before\n" + kDemoOut); }},
    {"16_TheLogsOwnNameAppendedTo", 0,
     [](Scene& s) {
       s.Put("a.sdf", kDemo);
       s.Put("log", "before\n");
       s.args = {"a.sdf", "-o", "log"};
       s.stdoutTo = "log";
       s.changes = {"log"};
       return std::string();
     },
     0, "a.sdf → log (9 composants", nullptr,
     [](Scene& s, const Result&) { EXPECT_EQ(ReadFile(s.Path("log")), "before\n" + kDemoOut); }},
    {"16_DevStderrAppendedToALog", 0,
     [](Scene& s) {
       s.Put("a.sdf", kDemo);
       s.Put("log", "before\n");
       s.args = {"a.sdf", "-o", "/dev/stderr"};
       s.stderrTo = "log";
       s.changes = {"log"};
       return std::string();
     },
     0, nullptr, "a.sdf → /dev/stderr (9 composants",
     [](Scene& s, const Result&) {
       // The netlist, then the example's own warning.
       EXPECT_EQ(ReadFile(s.Path("log")).rfind("before\n" + kDemoOut + "a.sdf:51: attention : ", 0), 0u);
     }},

    // 17. A netlist followed by NUL bytes without end on standard input: a
    // NUL ends the text, so the converter stops reading there.
    {"17_EndlessNulsAfterTheNetlistOnStandardInput", 0,
     [](Scene& s) {
       s.stdinThenNuls = kDemo;
       s.args = {"-", "-o", "board.asc"};
       s.changes = {"board.asc"};
       return std::string();
     },
     0, nullptr, "(entrée standard) → board.asc (9 composants",
     [](Scene& s, const Result&) { EXPECT_EQ(ReadFile(s.Path("board.asc")), kDemoOut); }},
};

// `stream` without the warnings of the netlist checks: the example netlist
// has one of its own, which the rows here are not about.
std::string WithoutWarnings(const std::string& stream) {
  std::string kept;
  for (std::size_t at = 0; at < stream.size();) {
    std::size_t end = std::min(stream.find('\n', at), stream.size() - 1) + 1;
    if (stream.substr(at, end - at).find(": attention : ") == std::string::npos) {
      kept += stream.substr(at, end - at);
    }
    at = end;
  }
  return kept;
}

// `stream` holds exactly one line, which says `says`.
void ExpectOneLine(const std::string& stream, const char* says) {
  EXPECT_EQ(std::count(stream.begin(), stream.end(), '\n'), 1) << stream;
  EXPECT_TRUE(!stream.empty() && stream.back() == '\n') << stream;
  EXPECT_NE(stream.find(says), std::string::npos) << stream;
}

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class Replacement : public ::testing::TestWithParam<Row> {};

TEST_P(Replacement, BehavesAsStated) {
  const Row& row = GetParam();
  std::string unmet = Unmet(row.needs);
  if (!unmet.empty()) GTEST_SKIP() << unmet;
  ProtectedSymlinks protection;
  if (row.needs & kProtectedSymlinks) {
    std::string why = protection.Enable();
    if (!why.empty()) GTEST_SKIP() << why;
  }
  Scene scene;
  std::string why = row.build(scene);
  if (!why.empty()) GTEST_SKIP() << why;
  Snapshot before = Take(scene.dir.path());

  Result r = RunConverter(scene);
  if (!r.skipped.empty()) GTEST_SKIP() << r.skipped;
  if (scene.namedTemporary && r.status == 125) GTEST_SKIP() << "seccomp filters are not available here";
  ASSERT_TRUE(r.acted) << "the output was never written while the source was read";
  if (scene.interrupt != 0) {
    EXPECT_EQ(r.temporaryNamed, scene.namedTemporary) << "not the kind of temporary file the row tries";
  }

  EXPECT_EQ(r.status, row.status) << r.err;
  if (row.err) {
    ExpectOneLine(WithoutWarnings(r.err), row.err);
  } else {
    EXPECT_EQ(WithoutWarnings(r.err), "");
  }
  if (row.out) {
    ExpectOneLine(r.out, row.out);
  } else {
    EXPECT_EQ(r.out, "");
  }

  // Every file that was there is as it was, unless the row changes it, and
  // nothing new is left: no temporary, no file made through a link.
  Snapshot after = Take(scene.dir.path());
  for (const auto& [name, was] : before) {
    if (scene.changes.count(name) == 0) {
      EXPECT_EQ(after[name], was) << name;
    }
  }
  for (const auto& [name, now] : after) {
    EXPECT_TRUE(before.count(name) != 0 || scene.changes.count(name) != 0) << "left behind: " << name;
  }
  if (row.check) row.check(scene, r);
}

INSTANTIATE_TEST_SUITE_P(Rows, Replacement, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           return std::string("Case") + info.param.name;
                         });

}  // namespace
}  // namespace korvane

// Then through the window's own conversion: permission bits, the umask and
// symbolic links, and the destinations refused.
namespace korvane::test {

std::vector<RefusedDestination> RefusedDestinations() {
  return {
      {"read-only", [](const ScratchDir& d) { ::chmod(d.Write("n.asc", "old").c_str(), 0444); },
       "la destination est en lecture seule"},
      {"named pipe", [](const ScratchDir& d) { ::mkfifo(d.Path("n.asc").c_str(), 0644); },
       "la destination n'est pas un fichier ordinaire"},
      {"link leading nowhere", [](const ScratchDir& d) { ::symlink("gone.asc", d.Path("n.asc").c_str()); },
       "la destination est un lien vers un fichier qui n'existe pas"},
  };
}

void ReleaseRefused(const ScratchDir&) {}

namespace {

TEST_F(Files, ReplacingKeepsPermissionBits) {
  std::string source = dir_.Write("n.sdf", kGood);
  std::string destination = dir_.Write("n.asc", "old");
  ASSERT_EQ(::chmod(destination.c_str(), 0640), 0);
  ASSERT_TRUE(Convert(source));
  struct stat info {};
  ASSERT_EQ(::stat(destination.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadFile(destination), kGoodOut);
}

TEST_F(Files, NewDestinationFollowsTheUmask) {
  std::string source = dir_.Write("n.sdf", kGood);
  mode_t old = ::umask(027);
  bool ok = Convert(source);
  ::umask(old);
  ASSERT_TRUE(ok);
  struct stat info {};
  ASSERT_EQ(::stat(dir_.Path("n.asc").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(Files, SymbolicLinkDestinationReplacesTheFileItPointsTo) {
  std::string source = dir_.Write("n.sdf", kGood);
  std::filesystem::create_directory(dir_.Path("real"));
  std::string target = dir_.Write("real/out.asc", "old");
  std::filesystem::create_symlink("real/out.asc", dir_.Path("n.asc"));
  ASSERT_TRUE(Convert(source));
  EXPECT_TRUE(std::filesystem::is_symlink(dir_.Path("n.asc")));
  EXPECT_EQ(ReadFile(target), kGoodOut);
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"n.asc", "n.sdf", "real"}));
  std::vector<std::string> inReal;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.Path("real"))) {
    inReal.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(inReal, std::vector<std::string>{"out.asc"});
}

// The file a question about replacing should name: the one the links lead to.
// (Wine shows no Unix link as a Windows one, so only here.)
TEST(ReplacedFile, NamesTheFileAtTheEndOfTheLinks) {
  ScratchDir dir;
  std::string real = std::filesystem::canonical(dir.path()).string() + "/real";
  std::filesystem::create_directory(real);
  dir.Write("real/out.asc", "old");
  std::filesystem::create_symlink("real/out.asc", dir.Path("one.asc"));
  std::filesystem::create_symlink("one.asc", dir.Path("two.asc"));
  std::filesystem::create_symlink("real", dir.Path("folder"));
  std::filesystem::create_symlink("gone.asc", dir.Path("dangling.asc"));
  dir.Write("plain.asc", "old");
  struct Row {
    std::string destination;
    std::string replaced;
  };
  const Row rows[] = {
      {dir.Path("plain.asc"), dir.Path("plain.asc")},          // no link: itself
      {dir.Path("new.asc"), dir.Path("new.asc")},              // not there yet: itself
      {dir.Path("one.asc"), real + "/out.asc"},                // a link
      {dir.Path("two.asc"), real + "/out.asc"},                // a chain of links
      {dir.Path("folder/out.asc"), dir.Path("folder/out.asc")},  // a linked folder: the name stays
      {dir.Path("dangling.asc"), dir.Path("dangling.asc")},    // leads nowhere: refused later
  };
  for (const Row& row : rows) {
    EXPECT_EQ(korvane::ReplacedFile(row.destination), row.replaced) << row.destination;
  }
}

}  // namespace
}  // namespace korvane::test
