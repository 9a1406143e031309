// The field dictionaries and the areas they lay out (see ReportFields.h).
//
// Each dictionary is written below as one line per field number: its type
// and width, the array group it belongs to, and where it shares a place
// with another field. Offsets are laid out from that once, when the
// dictionary is first used: members of a group are placed one after the
// other inside the group's element; fields of different "lanes" (the
// sub-records of one area, or the separate memory areas) start at a common
// base and overlap each other.
#include "reports/engine/values/ReportFields.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

// Builds the field dictionaries and the zeroed buffers they describe, then answers lookups by kind
// and field number. The Text functions write lists of FieldSpec in which the position is the field
// number; Layout turns a list into descriptors with offsets and sizes; Dictionaries runs it for
// the file kinds and the memory kinds and allocates the areas. All() holds the one result, built
// on the first lookup. The lookups return spans into it, so a subscript or byte written through
// one is seen by the next caller.
struct FieldSpec {
    std::uint8_t Type = rftNone;
    int Size = 0;        // text: capacity; chars and raw: bytes; group: count
    int Parent = -1;     // entry of the enclosing group
    int SamePlace = -1;  // entry whose place this field shares
    // Lane 0 is the common part. The lane is read on top-level fields only; a member of a group
    // lies wherever its group lies.
    int Lane = 0;
    // -1 takes the type's DefaultWidth; 0 or more is used as given.
    int Width = -1;

    // The modifiers return a changed copy, so they chain and also work on the const specs of the
    // loops below. The group and entry arguments are field numbers of the same dictionary.
    FieldSpec In(int group) const { FieldSpec s = *this; s.Parent = group; return s; }
    FieldSpec At(int entry) const { FieldSpec s = *this; s.SamePlace = entry; return s; }
    FieldSpec OnLane(int lane) const { FieldSpec s = *this; s.Lane = lane; return s; }
    FieldSpec W(int width) const { FieldSpec s = *this; s.Width = width; return s; }
};

// These helpers fill Type and Size by position, so the first two members of FieldSpec must keep
// their order.
FieldSpec Txt(int n) { return {rftText, n}; }
FieldSpec Code() { return {rftCode, 1}; }
FieldSpec Flag() { return {rftBoolean, 1}; }
FieldSpec I16() { return {rftSmallInt, 2}; }
FieldSpec U16() { return {rftWord, 2}; }
FieldSpec I32() { return {rftLongInt, 4}; }
FieldSpec U8() { return {rftByte, 1}; }
FieldSpec Date() { return {rftPackedDate, 4}; }
FieldSpec Phone() { return {rftPhone, 6}; }
FieldSpec R6() { return {rftReal6, 6}; }
FieldSpec Dbl() { return {rftDouble, 8}; }
FieldSpec Chars(int n) { return {rftChars, n}; }
FieldSpec Raw(int n) { return {rftNone, n}; }  // the address-code mask
FieldSpec Group(int count) { return {rftArrayGroup, count}; }

// A dictionary written field by field; Add(n, spec) adds n equal fields.
class DictionaryText {
public:
    DictionaryText& Add(const FieldSpec& spec) { specs_.push_back(spec); return *this; }
    DictionaryText& Add(int count, const FieldSpec& spec)
    {
        for (int i = 0; i < count; ++i)
            specs_.push_back(spec);
        return *this;
    }
    const std::vector<FieldSpec>& Specs() const { return specs_; }

private:
    std::vector<FieldSpec> specs_;
};

// The printed width where a spec names none. For the integers it fits the longest value: -32768
// takes 6 and -2147483648 takes 11. Groups and raw masks have no printed form and get 0.
int DefaultWidth(const FieldSpec& s)
{
    switch (s.Type) {
    case rftCode: case rftBoolean: case rftByte: return 3;
    case rftText: case rftChars: return s.Size;
    case rftSmallInt: return 6;
    case rftWord: return 5;
    case rftLongInt: return 11;
    case rftPackedDate: return 10;
    case rftPhone: return 12;
    case rftReal6: case rftDouble: return 12;
    default: return 0;
    }
}

// Bytes of one value in the area. Text needs one byte more than its capacity for the length, so
// Txt(5) takes 6. Groups do not come here, Storage sends them to ElementSize. The sizes must agree
// with FieldStorageSize, which works from the finished descriptor.
std::size_t ScalarSize(const FieldSpec& s)
{
    switch (s.Type) {
    case rftText: return static_cast<std::size_t>(s.Size) + 1;
    case rftSmallInt: case rftWord: return 2;
    case rftLongInt: case rftPackedDate: return 4;
    case rftPhone: case rftReal6: return 6;
    case rftDouble: return 8;
    case rftNone: case rftChars: return static_cast<std::size_t>(s.Size);
    default: return 1;
    }
}

// In the memory dictionary the lanes are numbered by memory kind, so there LaneSizes doubles as
// the table of area sizes.
struct LaidOut {
    std::vector<FieldDescriptor> Fields;
    std::map<int, std::size_t> LaneSizes;  // lane -> end of its last field
    std::size_t Size = 0;
};

// Does all its work in the constructor: copy the specs, size the groups, place the top level, then
// resolve shared places. It keeps a reference to the specs, so the list must outlive it; in
// Dictionaries both live until the end of the same expression.
class Layout {
public:
    Layout(const std::vector<FieldSpec>& specs, bool lanesAreAreas) : specs_(specs), lanesAreAreas_(lanesAreAreas)
    {
        out_.Fields.resize(specs.size());
        for (std::size_t i = 0; i < specs.size(); ++i) {
            FieldDescriptor& d = out_.Fields[i];
            d.Type = specs[i].Type;
            // -1 becomes 0 for no group. The field is one byte, so a group must be among the first
            // 255 entries.
            d.Parent = static_cast<std::uint8_t>(specs[i].Parent + 1);
            d.Width = specs[i].Width >= 0 ? specs[i].Width : DefaultWidth(specs[i]);
            // Size is a count for a group and a byte length for raw data. A group's own
            // ElementSize stays 0 until its members are laid out.
            if (d.Type == rftArrayGroup)
                d.ElementCount = static_cast<std::uint16_t>(specs[i].Size);
            else if (d.Type == rftChars || d.Type == rftNone)
                d.ElementSize = static_cast<std::uint16_t>(specs[i].Size);
        }
        // Nested groups are reached through their parent, because ElementSize asks Storage for
        // each member and Storage calls ElementSize again for a group.
        for (std::size_t i = 0; i < specs.size(); ++i)
            if (specs[i].Type == rftArrayGroup && specs[i].Parent < 0)
                ElementSize(static_cast<int>(i));
        PlaceTopLevel();
        // Comes last because it copies finished offsets. If the shared entry is a member of a
        // group, the copied offset counts from the start of an element, so the sharing field must
        // name the same group.
        for (std::size_t i = 0; i < specs.size(); ++i)
            if (specs[i].SamePlace >= 0)
                out_.Fields[i].Offset = out_.Fields[specs[i].SamePlace].Offset;
    }

    // Moves the result out, so it can be taken once.
    LaidOut Result() { return std::move(out_); }

private:
    // Total bytes of an entry: a group counts all its elements, any other field one value.
    std::size_t Storage(int i)
    {
        const FieldSpec& s = specs_[i];
        if (s.Type == rftArrayGroup)
            return ElementSize(i) * static_cast<std::size_t>(s.Size);
        return ScalarSize(s);
    }

    // Lays out the members of group g inside one element; gives its size.
    std::size_t ElementSize(int g)
    {
        FieldDescriptor& group = out_.Fields[g];
        // Each group is laid once. The flag is needed beside the size because a group without
        // members has the finished size 0.
        if (group.ElementSize != 0 || laidGroups_[g])
            return group.ElementSize;
        laidGroups_[g] = true;
        std::size_t cursor = 0;
        // The whole list is scanned, so members need not follow their group. In GeneralInforText
        // the flags 93 to 99 join group 25 behind its text and nested group 27, which makes an
        // element of 16 + 4 * 32 + 7 = 151 bytes.
        for (std::size_t i = 0; i < specs_.size(); ++i) {
            // A field that shares a place adds nothing to the element; its offset is copied at the
            // end.
            if (specs_[i].Parent != g || specs_[i].SamePlace >= 0)
                continue;
            const std::size_t size = Storage(static_cast<int>(i));
            out_.Fields[i].Offset = static_cast<std::uint16_t>(cursor);
            cursor += size;
        }
        // Sizes and offsets are kept in 16 bits, so an element, and any offset in an area, must
        // stay below 65536.
        group.ElementSize = static_cast<std::uint16_t>(cursor);
        return cursor;
    }

    // Gives offsets to the fields outside groups, in list order. Common fields advance top, while
    // each lane keeps its own end.
    void PlaceTopLevel()
    {
        std::size_t top = 0;
        std::map<int, std::size_t> lanes;
        for (std::size_t i = 0; i < specs_.size(); ++i) {
            const FieldSpec& s = specs_[i];
            if (s.Parent >= 0 || s.SamePlace >= 0)
                continue;
            const std::size_t size = Storage(static_cast<int>(i));
            if (s.Lane == 0) {
                // A common field after some lanes must clear the longest of them. In CdraText the
                // common part ends at 176 and the route lane takes 7 * 22 = 154 bytes, so fields
                // 33 and 34 land at 330 and 331.
                for (const auto& lane : lanes)
                    top = std::max(top, lane.second);
                out_.Fields[i].Offset = static_cast<std::uint16_t>(top);
                top += size;
                continue;
            }
            auto lane = lanes.find(s.Lane);
            // A lane opens at the end of the common part placed so far, or at 0 when each lane is
            // an area of its own. Later fields of the lane go on from its own end, whatever was
            // placed in between.
            if (lane == lanes.end())
                lane = lanes.emplace(s.Lane, lanesAreAreas_ ? 0 : top).first;
            out_.Fields[i].Offset = static_cast<std::uint16_t>(lane->second);
            lane->second += size;
        }
        // The list may end in a common field or in a lane, so the area must reach the furthest of
        // all ends.
        out_.Size = top;
        for (const auto& lane : lanes)
            out_.Size = std::max(out_.Size, lane.second);
        out_.LaneSizes = lanes;
    }

    const std::vector<FieldSpec>& specs_;
    bool lanesAreAreas_;
    LaidOut out_;
    std::map<int, bool> laidGroups_;
};

// ---- the file dictionaries ----

DictionaryText ConfigureText()
{
    // 1 the site number; 12 the shopper type.
    return DictionaryText().Add(U8()).Add(Txt(5)).Add(19, U8());
}

// The arguments of In are field numbers, and so are the numbers in the margin. A field inserted in
// the middle would renumber all that follow and make these references point at other entries; new
// fields therefore belong at the end, as the late members of group 25 show.
DictionaryText GeneralInforText()
{
    DictionaryText t;
    t.Add(Group(150)).Add(Txt(5).In(0));                      // 0-1 postal exceptions type 3
    t.Add(Group(450)).Add(Txt(5).In(2));                      // 2-3 type 1
    t.Add(Group(450)).Add(Txt(5).In(4));                      // 4-5 type 2
    t.Add(Group(150)).Add(Txt(5).In(6));                      // 6-7
    t.Add(Group(210)).Add(Txt(5).In(8)).Add(U8().In(8));      // 8-10 type 4
    t.Add(Group(210)).Add(Txt(5).In(11)).Add(U8().In(11));    // 11-13 type 5
    t.Add(Group(30)).Add(Txt(20).In(14));                     // 14-15 address codes
    t.Add(Group(32)).Add(Txt(20).In(16));                     // 16-17 payment codes
    t.Add(3, U8());                                           // 18-20
    t.Add(Group(200)).Add(Txt(5).In(21)).Add(Txt(4).In(21)).Add(U16().In(21));  // 21-24 saturation counts
    t.Add(Group(20)).Add(Txt(15).In(25));                     // 25-26 rates and their names
    // A group inside a group: reaching one of these terms takes the subscript of entry 25 and that
    // of entry 27.
    t.Add(Group(4).In(25)).Add(Txt(15).In(27)).Add(U16().In(27)).Add(Dbl().In(27)).Add(R6().In(27));  // 27-31 terms
    t.Add(Txt(30)).Add(Txt(30)).Add(Txt(25)).Add(Txt(25)).Add(Txt(20)).Add(Txt(2)).Add(Txt(10)).Add(Phone());  // 32-39
    t.Add(2, U8());                                           // 40-41
    t.Add(7, Flag());                                         // 42-48 newspaper days
    t.Add(Group(81)).Add(Txt(5).In(49));                      // 49-50 entry ZIPs
    t.Add(Group(5)).Add(Txt(20).In(51));                      // 51-52 zone descriptions
    t.Add(Group(20)).Add(Txt(20).In(53));                     // 53-54 category descriptions
    t.Add(12, U8());                                          // 55-66 audit categories
    t.Add(Txt(30));                                           // 67 the list's name
    t.Add(Flag());                                            // 68
    t.Add(Group(15)).Add(Txt(15).In(69));                     // 69-70 stop reasons
    t.Add(7, Flag());                                         // 71-77 shopper days
    t.Add(Flag());                                            // 78
    t.Add(Group(80)).Add(Txt(5).In(79)).Add(Txt(4).In(79));   // 79-81 postal exceptions type 9
    t.Add(Group(15)).Add(Txt(15).In(82));                     // 82-83 start reasons
    t.Add(4, Flag());                                         // 84-87
    t.Add(Flag());                                            // 88 tax districts in use
    t.Add(Group(150)).Add(Txt(5).In(89));                     // 89-90 type 6
    t.Add(Group(150)).Add(Txt(5).In(91));                     // 91-92 type 7
    t.Add(7, Flag().In(25));                                  // 93-99 the rate's delivery days
    t.Add(Flag()).Add(Flag()).Add(Code()).Add(Flag());        // 100-103
    t.Add(U8()).Add(Txt(30));                                 // 104-105
    return t;
}

// A header of 7 bytes, then four lanes over the same bytes. The longest is pym with 198 bytes, so
// the fields end at 205, within the 221 stated for the area.
DictionaryText AuxAddressText()
{
    constexpr int alt = 1, pym = 2, mem = 3, bill = 4;
    DictionaryText t;
    t.Add(U8()).Add(I32()).Add(U8()).Add(U8());  // 0-3 header: ID, record part, table select
    for (const FieldSpec& s : {Txt(30), Txt(30), Txt(30), Txt(20), Txt(2), Txt(10), Txt(15), Txt(4), U16(), Flag(),
                               Phone(), Code(), Code(), Code(), U8(), U8(), U16(), U16(), Code(), Code(), U16(), U16()})
        t.Add(s.OnLane(alt));  // 4-25
    for (const FieldSpec& s : {Date(), Date(), U8(), Txt(20), Txt(30), Dbl(), Date(), Txt(2), Dbl(), Dbl(), Dbl()})
        t.Add(s.OnLane(pym));  // 26-36
    for (const FieldSpec& s : {I16(), Code(), Date(), Txt(40), Txt(40), Txt(40)})
        t.Add(s.OnLane(mem));  // 37-42
    for (const FieldSpec& s : {Txt(30), Txt(30), Txt(30), Txt(20), Txt(2), Txt(10), Txt(15), Txt(4), U16(), R6()})
        t.Add(s.OnLane(bill));  // 43-52
    // Field numbers jump between lanes, but the places do not: fields 26 to 36 fill 100 bytes of
    // pym, so field 53 starts at 7 + 100 = 107.
    t.Add(Dbl().OnLane(pym)).Add(I16().OnLane(pym)).Add(Date().OnLane(pym));    // 53-55
    t.Add(Txt(3).OnLane(alt)).Add(Txt(4).OnLane(alt)).Add(Chars(1).OnLane(alt));  // 56-58
    t.Add(Flag().OnLane(pym)).Add(Date().OnLane(pym)).Add(Flag().OnLane(pym)).Add(Dbl().OnLane(pym));  // 59-62
    t.Add(U8().OnLane(mem));                                                     // 63
    t.Add(Txt(5).OnLane(pym)).Add(Txt(6).OnLane(pym));                           // 64-65
    t.Add(U8().OnLane(mem)).Add(Txt(1).OnLane(mem)).Add(Txt(40).OnLane(mem));    // 66-68
    for (const FieldSpec& s : {U8(), I32(), Txt(15), U8(), Txt(15), I16(), Dbl(), Dbl(), U8()})
        t.Add(s.OnLane(pym));  // 69-77
    return t;
}

DictionaryText AddressText()
{
    DictionaryText t;
    t.Add(I32()).Add(Code()).Add(Txt(30)).Add(Txt(30)).Add(Txt(30)).Add(Txt(30)).Add(Txt(20)).Add(Txt(2));  // 0-7
    // Field 9 starts on the length byte of field 8 and differs only in its width of 5. It takes no
    // room, so field 10 follows field 8 directly.
    t.Add(Txt(10)).Add(Txt(5).At(8)).Add(Txt(15)).Add(Txt(4)).Add(U16()).Add(Flag()).Add(Phone());        // 8-14
    t.Add(Code()).Add(Code()).Add(Code()).Add(U8()).Add(U8()).Add(U16()).Add(U16());                        // 15-21
    t.Add(Code()).Add(Code()).Add(U16()).Add(U16()).Add(Code()).Add(Date()).Add(Date()).Add(Date());        // 22-29
    // The mask has type rftNone and width 0; its 4 bytes are recorded in ElementSize, without
    // which FieldStorageSize could not tell its length.
    t.Add(Raw(4)).Add(I16()).Add(I32());  // 30 the address-code mask, 31-32
    t.Add(8, U8());                       // 33-40
    t.Add(Code()).Add(U8()).Add(Flag()).Add(Flag());  // 41-44
    t.Add(8, Txt(12));                                // 45-52 user-defined fields
    t.Add(Txt(5).At(8)).Add(U16().At(12)).Add(Txt(3)).Add(Txt(4)).Add(Chars(1)).Add(Date()).Add(Code());  // 53-59
    t.Add(Txt(30).At(2)).Add(Txt(30).At(2)).Add(Txt(5)).Add(Txt(6)).Add(Flag()).Add(Txt(80));              // 60-65
    t.Add(I32()).Add(Flag()).Add(U8());  // 66-68
    return t;
}

// District and Route share one area and one layout: the number, the name
// and the drop codes; the dictionary names 156 codes, the area holds 500.
DictionaryText DistrictText() { return DictionaryText().Add(U8()).Add(Txt(30)).Add(Group(156)).Add(Txt(4).In(2)); }

DictionaryText CdraText()
{
    constexpr int rack = 1, dealer = 2, contractor = 3, route = 4;
    DictionaryText t;
    t.Add(U8()).Add(I16()).Add(I16()).Add(I16()).Add(U8()).Add(Code()).Add(Txt(30));  // 0-6
    t.Add(Txt(30)).Add(Txt(30)).Add(Txt(20)).Add(Txt(2)).Add(Txt(10)).Add(Txt(5).At(11)).Add(Phone());  // 7-13
    t.Add(Txt(30)).Add(Flag()).Add(U8());  // 14-15, 16 the kind byte
    t.Add(Group(7).OnLane(rack)).Add(I16().In(17)).Add(R6().In(17));  // 17-19
    t.Add(Group(7).OnLane(dealer)).Add(I16().In(20)).Add(R6().In(20)).Add(I16().In(20));  // 20-23
    t.Add(Group(15).OnLane(contractor)).Add(U8().In(24)).Add(Dbl().In(24));  // 24-26
    t.Add(Group(7).OnLane(route)).Add(I16().In(27)).Add(R6().In(27)).Add(R6().In(27)).Add(I16().In(27))
        .Add(R6().In(27));  // 27-32
    t.Add(U8()).Add(U8());  // 33-34
    // These continue the dealer lane after its group of 7 * 10 bytes, at 176 + 70 = 246. They
    // overlap the contractor and route data and end before field 33.
    t.Add(5, Dbl().OnLane(dealer));  // 35-39 balances
    t.Add(Flag().OnLane(rack));      // 40
    return t;
}

DictionaryText CdraStatText()
{
    constexpr int rack = 1, dealer = 2, contractor = 3, route = 4;
    DictionaryText t;
    // The copy counts of an issue are INTEGER columns: 32 bits, printed
    // as wide as the 16-bit counts they once were.
    const FieldSpec count = I32().W(6);
    t.Add(U8()).Add(I16()).Add(Date()).Add(U8());  // 0-2, 3 the kind byte
    // Both lanes get the same seven specs and the same start, so field n and field n + 7 name the
    // same bytes.
    for (int lane : {rack, dealer})
        for (const FieldSpec& s : {count, count, R6(), Dbl(), Dbl(), Dbl(), count})
            t.Add(s.OnLane(lane));  // 4-10, 11-17
    t.Add(U8().OnLane(contractor)).Add(Txt(15).OnLane(contractor)).Add(Dbl().OnLane(contractor));  // 18-20
    // The longest lane: three times 4 + 4 + 6 bytes and a word make 44, which with the 8 common
    // bytes gives the stated 52.
    for (const FieldSpec& s : {count, count, R6(), count, count, R6(), count, count, R6(), U16()})
        t.Add(s.OnLane(route));  // 21-30
    return t;
}

// A text takes 97 bytes, ten of them 970, and 36 such elements 34920, the size stated for kind 14.
// One line is addressed by the subscripts of entries 0 and 1 together.
DictionaryText MessagesText()
{
    // 36 messages: six types of six.
    return DictionaryText().Add(Group(36)).Add(Group(10).In(0)).Add(Txt(96).In(1));
}

// The fields add up to 727 bytes, while kFileAreas reserves 1478 for the record.
DictionaryText ListConfigText()
{
    DictionaryText t;
    t.Add(16, U8());      // 0-15
    t.Add(8, Txt(15));    // 16-23 user-defined field names
    t.Add(8, U8());       // 24-31 user-defined field types
    t.Add(2, U8());       // 32-33
    t.Add(35, R6());      // 34-68 carrier unit amounts
    t.Add(20, Txt(15));   // 69-88 charge descriptions
    t.Add(4, Date());     // 89-92 last process dates
    t.Add(21, U8());      // 93-113 notice counts
    t.Add(U8());          // 114
    t.Add(Date());        // 115
    t.Add(U8());          // 116
    return t;
}

// Kind 18 has no stated size, so the sum of these fields, 30 bytes, is the size of the area.
DictionaryText InsertText()
{
    return DictionaryText().Add(Txt(15)).Add(Flag()).Add(U8()).Add(Txt(5)).Add(Txt(4)).Add(U8());
}

DictionaryText PeriodicalControlText()
{
    DictionaryText t;
    t.Add(Txt(1)).Add(Flag()).Add(Flag()).Add(U16()).Add(U8()).Add(U8()).Add(U8()).Add(Flag()).Add(U16());  // 0-8
    t.Add(Flag()).Add(U8()).Add(U8()).Add(Flag()).Add(U8());                     // 9-13
    t.Add(Txt(10)).Add(Txt(20)).Add(Txt(10)).Add(Txt(20)).Add(Txt(10)).Add(Txt(10));  // 14-19
    t.Add(U8()).Add(Txt(40)).Add(4, Txt(20));                                      // 20-25
    t.Add(Flag()).Add(Flag()).Add(U8()).Add(U8()).Add(Flag()).Add(Flag());         // 26-31
    t.Add(6, Flag());                                                              // 32-37
    return t;
}

// The twelve address lines take 12 * 36 = 432 of the 541 bytes laid out here; the area itself is
// allocated with 582.
DictionaryText MarketingControlText()
{
    DictionaryText t;
    t.Add(Txt(1)).Add(Flag()).Add(Flag()).Add(U16()).Add(U8()).Add(U8()).Add(Flag()).Add(Flag()).Add(U16());  // 0-8
    t.Add(U8()).Add(Flag()).Add(U8()).Add(U8()).Add(U8()).Add(Flag());             // 9-14
    t.Add(Txt(40)).Add(U8()).Add(Txt(10)).Add(Txt(10)).Add(U8()).Add(U8()).Add(Txt(10)).Add(U8());  // 15-22
    t.Add(U8()).Add(U8());                                                         // 23-24
    t.Add(12, Txt(35));                                                            // 25-36 address lines
    t.Add(3, U8()).Add(Flag()).Add(Flag()).Add(6, U8());                           // 37-47
    return t;
}

DictionaryText IncomeText()
{
    DictionaryText t;
    // The width changes only how the date is printed: it still takes 4 bytes, so the offsets after
    // it are not affected.
    t.Add(I32()).Add(I32()).Add(Date().W(6));            // 0-2
    t.Add(Dbl()).Add(Dbl()).Add(Dbl()).Add(Dbl()).Add(Dbl()).Add(Dbl()).Add(Dbl());  // 3-9
    t.Add(U8()).Add(Dbl()).Add(U8()).Add(U8());          // 10-13
    t.Add(4, Dbl()).Add(Txt(10)).Add(Flag()).Add(U8()).Add(Dbl()).Add(Dbl());  // 14-22
    return t;
}

// The lane numbers are the memory kinds themselves, and each lane starts at offset 0 of its own
// area. The order must match kAnswerEntry and the ReportControlBlock constants, which name entries
// by number.
DictionaryText MemoryText()
{
    DictionaryText t;
    t.Add(15, Txt(40).OnLane(kMemoryAnswers));                         // 0-14 answers 1-15
    t.Add(Group(255).OnLane(62)).Add(Dbl().In(15));                    // 15-16 Rmf2
    t.Add(Group(50).OnLane(63)).Add(Txt(40).In(17));                   // 17-18 Rmf3
    t.Add(Group(100).OnLane(64)).Add(I16().In(19));                    // 19-20 Rmf4
    t.Add(Group(12).OnLane(65)).Add(Date().In(21));                    // 21-22 Rmf5
    for (int kind = 66; kind <= 70; ++kind) {                          // 23-32 Rmf6-Rmf10
        // Each kind takes two entries, the group and its text, so kind 68 gives group 27 with its
        // text in entry 28. Entry 81 relies on these two numbers.
        const int group = 23 + 2 * (kind - 66);
        t.Add(Group(6).OnLane(kind)).Add(Txt(80).In(group));
    }
    t.Add(Group(255).OnLane(71)).Add(Txt(40).In(33));                  // 33-34 Rmf11
    t.Add(Group(25).OnLane(72)).Add(Flag().In(35));                    // 35-36 Rmf12
    constexpr int rcb = kMemoryControlBlock;
    // The first of these is entry 37 (PageFull) and the twelfth, the I32, is entry 48 (RecordID).
    // A type added or removed here would shift the named entries behind it.
    for (const FieldSpec& s : {Flag(), I16(), Txt(8), I16(), I16(), I16(), I16(), Txt(30), Txt(30), Txt(9), Txt(5),
                               I32(), Flag(), Txt(20), Txt(40), Txt(6), Date(), Date(), Txt(5), Txt(255), I16(), U8(),
                               U16(), U16(), U16(), U8(), Txt(30), Txt(40), Txt(30), Flag(), Flag(), Flag(), Flag(),
                               Txt(21), Txt(2), Flag(), Flag(), Flag(), Txt(1), U16(), Flag(), Flag(), Flag()})
        t.Add(s.OnLane(rcb));                                          // 37-79 Rmf50-Rmf92
    // A group without members takes no bytes: it holds number 80, and entry 82 starts where entry
    // 79 ends.
    t.Add(Group(1).OnLane(rcb));                                       // 80
    // Steps with the subscript of group 27 and takes the offset of entry 28 within the element.
    // Since it is never placed itself, lane 74 gets no size from the layout; kMemoryStatedSizes
    // alone provides that area.
    t.Add(Txt(80).In(27).At(28).OnLane(74));                           // 81 Rmf93
    t.Add(Date().OnLane(rcb));                                         // 82 Rmf94
    // Continues the answer lane, so entry 83 gets offset 15 * 41 = 615, directly behind answer 15.
    t.Add(15, Txt(40).OnLane(kMemoryAnswers));                         // 83-97 answers 16-30
    return t;
}

// Text is called once, while the dictionaries are built.
struct AreaDef {
    int Kind;
    DictionaryText (*Text)();
    std::size_t StatedSize;  // the area's size where the loaders fix it
};

// The larger of the laid-out and the stated size is allocated, so 0 leaves the decision to the
// dictionary. For kind 8 the dictionary gives 812 bytes, and the stated 2532 is 1 + 31 + 500 * 5,
// room for 500 codes.
const AreaDef kFileAreas[] = {
    {2, ConfigureText, 0},          {3, GeneralInforText, 23867}, {4, AuxAddressText, 221},
    {7, AddressText, 514},          {8, DistrictText, 2532},       {9, CdraText, 334},
    {10, CdraStatText, 52},         {14, MessagesText, 34920},     {16, ListConfigText, 1478},
    {18, InsertText, 0},            {28, PeriodicalControlText, 292}, {30, MarketingControlText, 582},
    {35, IncomeText, 142},
};

// Memory areas whose storage is larger than their dictionary says.
// Rmf7 keeps a seventh line (the gift giver's phone); Rmf12 has a flag per file.
const std::map<int, std::size_t> kMemoryStatedSizes = {{63, 255 * 41}, {67, 7 * 81}, {72, 50}, {74, 7 * 81}};

struct Dictionary {
    std::vector<FieldDescriptor> Fields;
    std::vector<std::uint8_t> Area;
};

// Everything is allocated here and not resized afterwards, which keeps the spans and entry
// pointers given out by the lookups valid.
struct Dictionaries {
    std::map<int, Dictionary> Files;
    std::vector<FieldDescriptor> Memory;
    std::map<int, std::vector<std::uint8_t>> MemoryAreas;

    Dictionaries()
    {
        for (const AreaDef& def : kFileAreas) {
            // With false the lanes are sub-records that overlap behind the common fields of one
            // area; the memory dictionary below passes true and gets one area per lane.
            LaidOut laid = Layout(def.Text().Specs(), false).Result();
            Dictionary& d = Files[def.Kind];
            d.Fields = std::move(laid.Fields);
            d.Area.assign(std::max(laid.Size, def.StatedSize), 0);
        }
        LaidOut memory = Layout(MemoryText().Specs(), true).Result();
        Memory = std::move(memory.Fields);
        std::map<int, std::size_t> sizes = memory.LaneSizes;
        // Indexing creates a size of 0 for a kind the layout does not know, so kind 74 gets its
        // 567 bytes here. For the others the larger size wins: kind 67 grows from 6 to 7 lines of
        // 81 bytes.
        for (const auto& [kind, size] : kMemoryStatedSizes)
            sizes[kind] = std::max(sizes[kind], size);
        // The answers keep their descriptors but get no buffer, so ReportArea finds nothing for
        // kind 61 and gives an empty span.
        for (const auto& [kind, size] : sizes)
            if (kind != kMemoryAnswers)
                MemoryAreas[kind].assign(size, 0);
    }
};

// Built on the first call and kept until the process ends. The result is not const because callers
// set subscripts and fill the areas through it.
Dictionaries& All()
{
    static Dictionaries dictionaries;
    return dictionaries;
}

// Covers the whole range, including numbers such as 73 that have no area: those still get the
// shared dictionary, but an empty area.
bool IsMemoryKind(int kind) { return kind == kMemoryFileKind || (kind >= 61 && kind <= 80); }

}  // namespace

// Works from the descriptor alone. Text capacity is taken from Width, which holds because none of
// the text fields above is given a width of its own through W().
std::size_t FieldStorageSize(const FieldDescriptor& field)
{
    switch (field.Type) {
    case rftArrayGroup: return static_cast<std::size_t>(field.ElementSize) * field.ElementCount;
    case rftText: return static_cast<std::size_t>(field.Width) + 1;
    case rftSmallInt: case rftWord: return 2;
    case rftLongInt: case rftPackedDate: return 4;
    case rftPhone: case rftReal6: return 6;
    case rftDouble: return 8;
    case rftNone: case rftChars: return field.ElementSize;
    default: return 1;
    }
}

std::span<FieldDescriptor> MemoryDictionary() { return All().Memory; }

// Memory kinds are settled first, as they have no entry in Files. An unknown kind gives an empty
// span, which ReportFieldEntry turns into nullptr for any number.
std::span<FieldDescriptor> ReportDictionary(int kind)
{
    if (IsMemoryKind(kind))
        return MemoryDictionary();
    if (kind == 11)
        kind = 8;
    auto& files = All().Files;
    const auto found = files.find(kind);
    return found == files.end() ? std::span<FieldDescriptor> {} : std::span<FieldDescriptor>(found->second.Fields);
}

FieldDescriptor* ReportFieldEntry(int kind, int number)
{
    const auto dictionary = ReportDictionary(kind);
    // The sign is tested before the cast, which would turn a negative number into a huge index.
    if (number < 0 || static_cast<std::size_t>(number) >= dictionary.size())
        return nullptr;
    return &dictionary[static_cast<std::size_t>(number)];
}

// Kind 24 is mapped to 80 before the memory test: it counts as a memory kind but has no buffer
// under its own number. The span covers the allocated size, which can exceed what the dictionary
// lays out.
std::span<std::uint8_t> ReportArea(int kind)
{
    if (kind == kMemoryFileKind)
        kind = kMemoryControlBlock;
    if (kind == 11)
        kind = 8;
    auto& all = All();
    if (IsMemoryKind(kind)) {
        const auto found = all.MemoryAreas.find(kind);
        return found == all.MemoryAreas.end() ? std::span<std::uint8_t> {} : std::span<std::uint8_t>(found->second);
    }
    const auto found = all.Files.find(kind);
    return found == all.Files.end() ? std::span<std::uint8_t> {} : std::span<std::uint8_t>(found->second.Area);
}
