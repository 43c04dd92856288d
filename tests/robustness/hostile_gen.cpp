// hostile_gen CASE FILE: writes one of the huge or hostile sources, streamed
// through a bounded buffer (or sparse) so that making them costs no memory.
//   line-100mb        a part record whose value is one 100 MB line
//   empty-nets-10m    ten million net blocks without pins
//   net-1m-pins       one net of a million pins, in scrambled order
//   net-1m-pins-latin the same with references that need the collator (É)
//   streamed-3gb      3 GB of part records, then a net: offsets past 2^31 and 2^32
//   sparse-3gb        a small netlist, a NUL, then a 3 GB hole: read to the end
//   random-100mb      100 MB of random bytes, none of them NUL (which would end
//                     the text at once)

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

class Out {
 public:
  explicit Out(const char* path) : file_(std::fopen(path, "wb")) {
    if (!file_) {
      std::perror(path);
      std::exit(2);
    }
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
  }
  ~Out() {
    if (std::fclose(file_) != 0) {
      std::perror("close");
      std::exit(2);
    }
  }
  void operator<<(const std::string& s) { Put(s.data(), s.size()); }
  void operator<<(const char* s) { Put(s, std::strlen(s)); }
  void Put(const char* p, std::size_t n) {
    if (std::fwrite(p, 1, n, file_) != n) {
      std::perror("write");
      std::exit(2);
    }
    written_ += n;
  }
  std::uint64_t written() const { return written_; }

 private:
  std::FILE* file_;
  std::uint64_t written_ = 0;
};

const char* kHead = "ISIS SCHEMATIC DESCRIPTION FORMAT 6.1\r\n*PARTLIST,1\r\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: hostile_gen CASE FILE\n");
    return 2;
  }
  std::string which = argv[1];
  const char* path = argv[2];
  std::mt19937_64 random(42);

  if (which == "line-100mb") {
    Out out(path);
    out << kHead;
    out << "R1,";
    std::string block(1 << 20, 'v');
    for (int n = 0; n < 100; ++n) out << block;
    out << ",x,PACKAGE=DIL08\r\n\r\n*NETLIST,1\r\nN,1\r\nR1,PS,1\r\n\r\n";
  } else if (which == "empty-nets-10m") {
    Out out(path);
    out << kHead;
    out << "\r\n*NETLIST,1\r\n";
    for (int n = 0; n < 10000000; ++n) out << "N,1\r\n\r\n";
  } else if (which == "net-1m-pins" || which == "net-1m-pins-latin") {
    Out out(path);
    out << kHead;
    out << "\r\n*NETLIST,1\r\nGND,1000000\r\n";
    const char* prefix = which == "net-1m-pins" ? "U" : "\xC9";
    for (int n = 0; n < 1000000; ++n) {
      out << std::string(prefix) + std::to_string(random() % 100000) + ",PS," + std::to_string(random() % 64) + "\r\n";
    }
    out << "\r\n*GATES,0\r\n";
  } else if (which == "streamed-3gb") {
    Out out(path);
    out << kHead;
    const std::uint64_t target = 3ull << 30;
    std::string chunk;
    for (std::uint64_t n = 0; out.written() < target; ++n) {
      chunk.clear();
      for (int k = 0; k < 1000; ++k, ++n) {
        chunk += "R" + std::to_string(n) + ",10k,10k,EID=1,PACKAGE=DIL08\r\n";
      }
      out << chunk;
    }
    out << "\r\n*NETLIST,1\r\nLAST,2\r\nR1,PS,1\r\nR2,PS,2\r\n\r\n*GATES,0\r\n";
  } else if (which == "sparse-3gb") {
    {
      Out out(path);
      out << "*PARTLIST\r\n\r\n*NETLIST\r\nN,1\r\nR1,PS,1\r\n\r\n";
    }
    // The hole reads as NUL bytes: the text ends at its first byte, but the
    // whole file is still read before the result is written.
    if (::truncate(path, (3ll << 30) + 12345) != 0) {
      std::perror("truncate");
      return 2;
    }
  } else if (which == "random-100mb") {
    Out out(path);
    std::string block(1 << 20, '\0');
    for (int n = 0; n < 100; ++n) {
      for (char& c : block) c = static_cast<char>(1 + random() % 255);
      out << block;
    }
  } else {
    std::fprintf(stderr, "unknown case %s\n", which.c_str());
    return 2;
  }
  return 0;
}
