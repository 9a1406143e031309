// Bzip2Blocks: blocks packed as lone streams, taken out and joined into one
// stream (see Bzip2Blocks.h).
#include "session/backup/Bzip2Blocks.h"

#include "session/backup/Bzip2File.h"

#include <bzlib.h>

#include <cstdlib>
#include <utility>
#include <vector>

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

std::size_t Bzip2ChunkCut::Take(const char* data, std::size_t size)
{
    constexpr std::size_t kBlockRoom = 100000 - 19;  // libbz2's limit for block size 1
    constexpr std::size_t kMostTaken = 1 << 20;
    for (std::size_t i = 0; i < size; ++i) {
        // libbz2 ends the block before a byte when the block is full; the run
        // pending then is flushed into the block (up to 5 bytes, in its margin).
        if (stored_ >= kBlockRoom || taken_ >= kMostTaken)
            return i;
        const unsigned byte = static_cast<unsigned char>(data[i]);
        if (byte != runByte_ && runLength_ == 1) {
            ++stored_;
            runByte_ = byte;
        } else if (byte != runByte_ || runLength_ == 255) {
            if (runByte_ < 256)
                stored_ += runLength_ < 4 ? runLength_ : 5;
            runByte_ = byte;
            runLength_ = 1;
        } else {
            ++runLength_;
        }
        ++taken_;
    }
    return size;
}

// libbz2 takes about 1.2 MB of work areas for each stream; a worker keeps
// them for its next block, since fresh memory for every block costs page
// faults that add about a fifth to the packing's time.
class ReusedWorkAreas {
public:
    ~ReusedWorkAreas()
    {
        for (const auto& area : free_)
            std::free(area.second);
    }
    static void* Allocate(void* self, int count, int size)
    {
        auto& areas = static_cast<ReusedWorkAreas*>(self)->free_;
        const std::size_t bytes = static_cast<std::size_t>(count) * static_cast<std::size_t>(size);
        for (auto it = areas.begin(); it != areas.end(); ++it)
            if (it->first == bytes) {
                void* area = it->second;
                areas.erase(it);
                return area;
            }
        void* area = std::malloc(bytes);
        if (area)
            static_cast<ReusedWorkAreas*>(self)->sizes_.emplace_back(area, bytes);
        return area;
    }
    static void Release(void* self, void* area)
    {
        auto& me = *static_cast<ReusedWorkAreas*>(self);
        for (const auto& [known, bytes] : me.sizes_)
            if (known == area) {
                me.free_.emplace_back(bytes, area);
                return;
            }
    }

private:
    std::vector<std::pair<std::size_t, void*>> free_;   // size, area
    std::vector<std::pair<void*, std::size_t>> sizes_;  // every area made, with its size
};

Bzip2Block PackBzip2Block(const char* data, std::size_t size)
{
    thread_local ReusedWorkAreas areas;
    bz_stream z {};
    z.bzalloc = &ReusedWorkAreas::Allocate;
    z.bzfree = &ReusedWorkAreas::Release;
    z.opaque = &areas;
    if (BZ2_bzCompressInit(&z, kBlockSize100k, 0, 0) != BZ_OK)
        throw EBzip2Error("Unable to start the compression of a block");
    // The library's bound for a packed buffer: 1 % more than the input plus 600 bytes.
    std::string stream(size + size / 100 + 600, '\0');
    z.next_in = const_cast<char*>(data);
    z.avail_in = static_cast<unsigned>(size);
    z.next_out = stream.data();
    z.avail_out = static_cast<unsigned>(stream.size());
    const int rc = BZ2_bzCompress(&z, BZ_FINISH);
    const unsigned produced = z.total_out_lo32;
    BZ2_bzCompressEnd(&z);
    if (rc != BZ_STREAM_END)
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
