// Bzip2Blocks: blocks packed as lone streams, taken out and joined into one
// stream (see Bzip2Blocks.h).
#include "session/backup/Bzip2Blocks.h"

#include "session/backup/Bzip2File.h"

#include <bzlib.h>

namespace {

constexpr std::uint64_t kBlockMagic = 0x314159265359;
constexpr std::uint64_t kEndMagic = 0x177245385090;
constexpr int kMagicBits = 48;
constexpr int kCrcBits = 32;
constexpr std::uint64_t kBlockStart = 32;  // after "BZh1"
constexpr int kBlockSize100k = 1;          // "BZh1": 100 000-byte blocks

// `count` bits (<= 64) of `bytes` from bit `position`, first bit on top.
std::uint64_t BitsAt(const std::string& bytes, std::uint64_t position, int count)
{
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i, ++position)
        value = (value << 1) | ((static_cast<unsigned char>(bytes[position / 8]) >> (7 - position % 8)) & 1u);
    return value;
}

}  // namespace

Bzip2Block PackBzip2Block(const char* data, std::size_t size)
{
    // The library's bound for a packed buffer: 1 % more than the input plus 600 bytes.
    std::string stream(size + size / 100 + 600, '\0');
    unsigned produced = static_cast<unsigned>(stream.size());
    const int rc = BZ2_bzBuffToBuffCompress(stream.data(), &produced, const_cast<char*>(data),
                                            static_cast<unsigned>(size), kBlockSize100k, 0, 0);
    if (rc != BZ_OK)
        throw EBzip2Error("Compression of a block failed (bzip2 error " + std::to_string(rc) + ")");
    stream.resize(produced);

    const std::uint64_t total = stream.size() * 8ull;
    if (total < kBlockStart + kMagicBits + kCrcBits + kMagicBits + kCrcBits ||
        BitsAt(stream, kBlockStart, kMagicBits) != kBlockMagic)
        throw EBzip2Error("Compression of a block made no block");
    Bzip2Block block;
    block.crc = static_cast<std::uint32_t>(BitsAt(stream, kBlockStart + kMagicBits, kCrcBits));
    // The stream ends with the end magic, the combined CRC (for one block:
    // the block's CRC) and 0-7 zero bits; the magic repeats itself at no
    // shift of 1-7 bits, so one pad only fits.
    for (int pad = 0; pad < 8; ++pad) {
        const std::uint64_t end = total - pad - kCrcBits - kMagicBits;
        if (BitsAt(stream, end, kMagicBits) == kEndMagic && BitsAt(stream, end + kMagicBits, kCrcBits) == block.crc &&
            BitsAt(stream, total - pad, pad) == 0) {
            block.bitCount = end - kBlockStart;
            block.bits = stream.substr(kBlockStart / 8, (block.bitCount + 7) / 8);
            return block;
        }
    }
    throw EBzip2Error("Compression of a block made more than one block");
}

Bzip2BlockStream::Bzip2BlockStream() : bytes_("BZh" + std::to_string(kBlockSize100k)) {}

void Bzip2BlockStream::PutBits(std::uint64_t value, int count)
{
    pending_ = (pending_ << count) | value;
    pendingBits_ += count;
    while (pendingBits_ >= 8) {
        pendingBits_ -= 8;
        bytes_.push_back(static_cast<char>(pending_ >> pendingBits_));
    }
    pending_ &= (1u << pendingBits_) - 1;
}

void Bzip2BlockStream::Append(const Bzip2Block& block)
{
    const std::uint64_t whole = block.bitCount / 8;
    for (std::uint64_t i = 0; i < whole; ++i)
        PutBits(static_cast<unsigned char>(block.bits[i]), 8);
    if (const int rest = static_cast<int>(block.bitCount % 8))
        PutBits(static_cast<unsigned char>(block.bits[whole]) >> (8 - rest), rest);
    combinedCrc_ = ((combinedCrc_ << 1) | (combinedCrc_ >> 31)) ^ block.crc;
}

void Bzip2BlockStream::Finish()
{
    PutBits(kEndMagic, kMagicBits);
    PutBits(combinedCrc_, kCrcBits);
    if (pendingBits_ > 0)
        PutBits(0, 8 - pendingBits_);
}

std::string Bzip2BlockStream::TakeBytes()
{
    std::string taken;
    taken.swap(bytes_);
    return taken;
}
