// Bzip2Blocks: one bzip2 stream of 100 000-byte blocks built from blocks
// packed apart. libbz2 packs a block only inside a stream of its own, so a
// chunk small enough to be one block is packed as its own stream, and its
// block's bits are taken out of that stream and appended, bit-aligned, to
// the one output stream, whose end carries the CRC combined from the
// blocks' CRCs. So blocks can be packed on several threads while the file
// stays the one standard stream that any bzip2 reader (and Bzip2Reader,
// which refuses a second stream) takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The largest chunk that is always exactly one block: a block holds
// 100 000 - 19 bytes after libbz2's run-length stage, which at worst makes
// 5 bytes of 4 (four equal bytes and a count).
constexpr std::size_t kBzip2ChunkSize = (100000 - 19) * 4 / 5;  // 79 984

// Follows libbz2's run-length stage over a chunk to cut it where its one
// block is full, as libbz2 cuts its blocks: chunks of a fixed 79 984 bytes
// made a quarter more blocks or more (runs shrink the input), a backup 4 %
// larger and its packing a third slower.
// A chunk stops at 1 MiB too (long runs), so the chunks in flight stay small.
class Bzip2ChunkCut {
public:
    // How many of the `size` bytes still go into the chunk: all, or fewer
    // when the chunk is full.
    std::size_t Take(const char* data, std::size_t size);
    void Restart() { *this = Bzip2ChunkCut(); }

private:
    std::size_t stored_ = 0;  // the block's bytes after the run-length stage
    std::size_t taken_ = 0;
    unsigned runByte_ = 256;  // none yet
    unsigned runLength_ = 0;
};

// A block's bits from its block magic up to the next block (or the end of
// the stream), the first bit in the top bit of bits[0], and its CRC.
struct Bzip2Block {
    std::string bits;
    std::uint64_t bitCount = 0;
    std::uint32_t crc = 0;
};

// Packs a chunk (kBzip2ChunkSize bytes at most, or cut by Bzip2ChunkCut) as one block; raises EBzip2Error when the
// library fails.
Bzip2Block PackBzip2Block(const char* data, std::size_t size);

// The one stream: "BZh1", the blocks in order, then the end-of-stream magic,
// the combined CRC and zero bits up to a whole byte. Complete bytes are
// taken out as they come, so the stream is never held whole.
class Bzip2BlockStream {
public:
    Bzip2BlockStream();  // writes the header

    void Append(const Bzip2Block& block);
    void Finish();  // writes the end of the stream
    std::size_t PendingBytes() const { return bytes_.size(); }
    // The complete bytes written since the last call.
    std::string TakeBytes();

private:
    void PutBits(std::uint64_t value, int count);  // count <= 48

    std::string bytes_;
    std::uint64_t pending_ = 0;  // the bits of a byte not yet complete
    int pendingBits_ = 0;
    std::uint32_t combinedCrc_ = 0;
};
