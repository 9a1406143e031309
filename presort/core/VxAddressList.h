// TVxAddressList: the engine's mail pieces. Parses presort address records,
// completes and checks each piece (foreign test, in-county status, insert
// entry records) and files multiple copies as separate pieces.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "presort/core/VxAddress.h"
#include "presort/core/VxBulkAllocator.h"
#include "presort/core/VxPresortContext.h"

struct TVxSampleBundle;

class TVxAddressList {
public:
    explicit TVxAddressList(TVxPresortContext& context) : ctx_(context) {}

    // Parses one record and files its piece(s). Raises EConvertError on a
    // number column that is not a number; nothing is filed then.
    void ParseRecord(std::string_view line);
    void CompleteAddress(TVxAddress& address);
    // Foreign test: may replace the ZIP with a foreign code "ZZZZU".."ZZZZZ".
    void CheckForeign(TVxAddress& address, std::string_view country);
    void ExpandCopies(TVxAddress& address);
    // In county: same county as the office by county code or ZIP, or an extra in-county ZIP.
    bool IsInCounty(std::string_view zip, std::string_view countyCode, std::string_view officeZip);

    // Address preparation: the fifteen steps before the sort table is built.
    void PrepareAddresses();
    void DropSampleB001Zips();
    void ClearInsertIds();
    void CheckWalkSequenceAndB001();
    void SetupSampling();
    void ElotToWalkSequence();
    void CheckInCountyShare();
    void AddHdWsPieces();
    void ChooseInsertIds();
    // Text that orders the addresses of a carrier route (walk text, ZIP+4,
    // house number, fraction, unit).
    static std::string AddressKey(const TVxAddress& address);
    // Line-of-travel key; puts "0" for a blank first delivery-point character.
    static std::string LineOfTravelKey(TVxAddress& address);

    // Sort keys, orderings and special firms.
    void BuildSortKey(TVxAddress& address) const;
    void SequenceForSortTable();
    void MakeSpecialFirms();
    void SortByLineOfTravel();
    void SortByWalkSequence();
    void SortByAddressKey();
    void SortByFirmKey();
    void SortBySampleKey();
    void SortByRouteGroup();
    void SortBySortKey();
    std::string FirmKey(const TVxAddress& address) const;

    // Sample routes, walk-sequence and line-of-travel decisions, the
    // Marketing Mail carrier-route check.
    void SortForSampleRoutes();
    void AddSampleRoutes();
    void MakeWalkLotDecisions();
    // Sets the engine's error text "003 ..." when a list with sample pieces fails.
    void VerifyEcrEligibility();

    std::int32_t FirmCount = 0;
    bool HasForeign = false;
    std::vector<TVxAddress, VxBulkAllocator<TVxAddress>> Items;

    std::size_t Count() const { return Items.size(); }

private:
    struct KeyBlock {
        std::vector<char, VxBulkAllocator<char>> Text;
        std::vector<std::uint32_t> Starts;
    };
    // Texts of all addresses kept back to back in a few blocks, so a million
    // keys cost no million allocations. The blocks are written in parallel:
    // `write` must touch nothing but the text it is given (and the address
    // of its own index). The blocks' room is the list's, kept from one
    // ordering to the next: fresh memory is costly to touch the first time.
    class TextKeys {
    public:
        template <class Write>
        TextKeys(std::vector<KeyBlock>& room, std::size_t count, Write write) : blocks_(room) {
            const std::size_t blocks = ParallelBlocks(count);
            blockSize_ = std::max<std::size_t>(1, (count + blocks - 1) / blocks);
            blocks_.resize(blocks);
            ForEachBlock(count, blocks, [&](std::size_t block, std::size_t begin, std::size_t end) {
                KeyBlock& b = blocks_[block];
                b.Text.clear();
                b.Starts.clear();
                b.Starts.reserve(end - begin + 1);
                std::string scratch;
                for (std::size_t i = begin; i < end; ++i) {
                    b.Starts.push_back(static_cast<std::uint32_t>(b.Text.size()));
                    scratch.clear();
                    write(i, scratch);
                    // Room for keys up to twice as long as the first: a block
                    // that never moves is written to fresh memory once.
                    if (i == begin) b.Text.reserve((end - begin) * (2 * scratch.size() + 16));
                    b.Text.insert(b.Text.end(), scratch.begin(), scratch.end());
                }
                b.Starts.push_back(static_cast<std::uint32_t>(b.Text.size()));
            });
        }
        std::string_view operator[](std::size_t i) const {
            const KeyBlock& b = blocks_[i / blockSize_];
            const std::size_t at = i % blockSize_;
            return {b.Text.data() + b.Starts[at], b.Starts[at + 1] - b.Starts[at]};
        }

    private:
        std::vector<KeyBlock>& blocks_;
        std::size_t blockSize_ = 1;
    };
    struct KeyEntry {
        std::uint64_t Head, Next;
        std::uint32_t Index;
    };
    // Orders Items by the texts `write` gives the addresses (see TextKeys).
    template <class Write>
    void OrderByKeys(Write write) {
        OrderByText(TextKeys(keyRoom_, Items.size(), write));
    }
    // Gives back the room of the orderings' keys.
    void DropKeyRoom();
    // How many threads a pass over `count` addresses is worth (1 for small lists).
    static std::size_t ParallelBlocks(std::size_t count);
    // Calls work(block, begin, end) for `blocks` consecutive ranges of
    // [0, count), each on a thread of its own, and waits for all; then
    // raises what the first failing block raised.
    static void ForEachBlock(std::size_t count, std::size_t blocks,
                             const std::function<void(std::size_t, std::size_t, std::size_t)>& work);
    // Orders Items by their keys' texts, byte by byte; equal texts keep
    // their order.
    void OrderByText(const TextKeys& keys);
    // Items[i] := old Items[order[i]], in place.
    void Permute(std::vector<std::uint32_t>& order);
    void MakeUnaddressed(TVxAddress& address, std::string_view route) const;
    void TakeSampleRouteNumbers(const std::vector<TVxSampleBundle*>& samples);
    void MakeRoomFor(std::size_t more);

    TVxPresortContext& ctx_;
    std::vector<KeyBlock> keyRoom_;
    std::vector<KeyEntry, VxBulkAllocator<KeyEntry>> keyEntries_;
    std::vector<std::uint32_t> keyOrder_;
};
