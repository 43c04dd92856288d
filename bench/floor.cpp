// floor: the least any one-pass converter of an SDF netlist must do, with
// none of the conversion itself, so that run.sh can tell how much of the
// converter's time is its own. It reads SOURCE in the converter's 256 KB
// pieces and splits it into lines; it gives every pin record of the net list
// a 16-byte key (its first 16 bytes, big-endian, so that keys compare as
// the bytes do) and sorts each net's keys, as the pin order needs at least;
// it writes BYTES bytes (the size of the real .asc) in 256 KB pieces to a
// temporary file beside DEST, flushes it to the disk and renames it over
// DEST, as the converter commits its output. It prints nothing on success.
//
//   floor SOURCE.sdf DEST BYTES

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kPiece = 256 * 1024;

struct PinKey {
  std::uint64_t high;
  std::uint64_t low;
  std::uint32_t position;  // ties keep the net's order
  bool operator<(const PinKey& other) const {
    if (high != other.high) return high < other.high;
    if (low != other.low) return low < other.low;
    return position < other.position;
  }
};

PinKey KeyOf(std::string_view record, std::uint32_t position) {
  char bytes[16] = {};
  std::memcpy(bytes, record.data(), std::min<std::size_t>(record.size(), sizeof bytes));
  PinKey key{0, 0, position};
  std::memcpy(&key.high, bytes, 8);
  std::memcpy(&key.low, bytes + 8, 8);
  key.high = __builtin_bswap64(key.high);
  key.low = __builtin_bswap64(key.low);
  return key;
}

// Splits the source into lines and sorts each net's pin keys. Returns the
// number of pins, so that the work cannot be optimised away.
class Lines {
 public:
  void Take(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!inNetList_) {
      inNetList_ = line.starts_with("*NETLIST");
      atHeader_ = true;
    } else if (line.empty()) {
      std::sort(keys_.begin(), keys_.end());
      pins_ += keys_.size();
      keys_.clear();
      atHeader_ = true;
    } else if (atHeader_) {
      atHeader_ = false;
    } else {
      keys_.push_back(KeyOf(line, static_cast<std::uint32_t>(keys_.size())));
    }
  }
  std::size_t Pins() const { return pins_; }

 private:
  bool inNetList_ = false;
  bool atHeader_ = true;
  std::vector<PinKey> keys_;
  std::size_t pins_ = 0;
};

[[noreturn]] void Fail(const char* what, const std::string& path) {
  std::perror((std::string("floor: ") + what + " " + path).c_str());
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: floor SOURCE.sdf DEST BYTES\n", stderr);
    return 2;
  }
  const std::string source = argv[1];
  const std::string destination = argv[2];
  const std::size_t bytes = std::strtoull(argv[3], nullptr, 10);

  int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) Fail("cannot open", source);
  std::unique_ptr<char[]> piece(new char[kPiece]);
  Lines lines;
  std::string carry;
  for (;;) {
    ssize_t got = read(in, piece.get(), kPiece);
    if (got < 0) Fail("cannot read", source);
    if (got == 0) break;
    std::string_view rest(piece.get(), static_cast<std::size_t>(got));
    for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(end + 1)) {
      if (carry.empty()) {
        lines.Take(rest.substr(0, end));
      } else {
        carry.append(rest.substr(0, end));
        lines.Take(carry);
        carry.clear();
      }
    }
    carry.append(rest);
  }
  if (!carry.empty()) lines.Take(carry);
  close(in);

  const std::string temporary = destination + ".floor";
  int out = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) Fail("cannot create", temporary);
  std::memset(piece.get(), 'x', kPiece);
  for (std::size_t left = bytes; left > 0;) {
    ssize_t put = write(out, piece.get(), std::min(left, kPiece));
    if (put <= 0) Fail("cannot write", temporary);
    left -= static_cast<std::size_t>(put);
  }
  if (fsync(out) != 0) Fail("cannot flush", temporary);
  if (close(out) != 0) Fail("cannot close", temporary);
  if (rename(temporary.c_str(), destination.c_str()) != 0) Fail("cannot rename", temporary);
  return lines.Pins() == static_cast<std::size_t>(-1) ? 1 : 0;
}
