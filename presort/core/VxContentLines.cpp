// Content lines of container labels and pallet placards, with the content
// identifiers (CIN) of the labels. Fifteen built-in tables of 36 rows; the
// rows form four groups of nine, a group chosen by the family of rates, the
// row inside it by the container level. Texts stand as the labels print
// them, trailing blanks included.
#include <array>
#include <cstdint>

#include "presort/core/VxPostalTables.h"

namespace {

struct ContentRow {
    std::int32_t Code;
    const char* Text;
};

using ContentTable = std::array<ContentRow, 36>;

// Rows 1 to 36 of each table.
const std::array<ContentTable, 15> ContentTables = {{
    // 1: Periodicals, publication "P"
    {{
        {387, "PER FLTS WSS"},  // row 1
        {388, "PER FLTS WSH"},  // row 2
        {385, "PER FLTS CR"},  // row 3
        {371, "PER FLTS CR-RTS SCH"},  // row 4
        {349, "PER FLTS CR/5D SCH"},  // row 5
        {386, "PER FLTS 5D CR-RTS"},  // row 6
        {339, "PER FLTS CR/5D"},  // row 7
        {351, "PER FLTS 3D CR-RTS"},  // row 8
        {352, "PER FLTS CR/5D/3D"},  // row 9
        {378, "PER FLTS 5D NON BC"},  // row 10
        {379, "PER FLTS 3D NON BC "},  // row 11
        {384, "PER FLTS SCF NON BC"},  // row 12
        {378, "PER FLT 5D SCH NON BC"},  // row 13
        {380, "PER FLTS ADC NON BC"},  // row 14
        {382, "PER FLTS NON BC WKG"},  // row 15
        {0, ""},  // row 16
        {381, "PER FLTS WKG W FCM"},  // row 17
        {0, ""},  // row 18
        {372, "PER FLTS 5D BC"},  // row 19
        {373, "PER FLTS 3D BC"},  // row 20
        {377, "PER FLTS SCF BC"},  // row 21
        {372, "PER FLTS 5D SCH BC"},  // row 22
        {374, "PER FLTS ADC BC"},  // row 23
        {375, "PER FLTS BC WKG"},  // row 24
        {0, ""},  // row 25
        {381, "PER FLTS WKG W FCM"},  // row 26
        {707, "PER FLTS 5D FSS SCH BC"},  // row 27
        {321, "PER FLTS 5D BC/NBC"},  // row 28
        {322, "PER FLTS 3D BC/NBC"},  // row 29
        {329, "PER FLTS SCF BC/NBC"},  // row 30
        {321, "PER FLT 5D SCH BC/NBC"},  // row 31
        {331, "PER FLTS ADC BC/NBC"},  // row 32
        {332, "PER FLTS BC/NBC WKG"},  // row 33
        {0, ""},  // row 34
        {381, "PER FLTS WKG W FCM"},  // row 35
        {703, "PER FLTS 5D FSS FAC BC"},  // row 36
    }},
    // 2: Periodicals, publication "N"
    {{
        {487, "NEWS FLTS WSS"},  // row 1
        {488, "NEWS FLTS WSH"},  // row 2
        {485, "NEWS FLTS CR"},  // row 3
        {471, "NEWS FLTS CR-RTS SCH"},  // row 4
        {449, "NEWS FLTS CR/5D SCH"},  // row 5
        {486, "NEWS FLTS 5D CR-RTS"},  // row 6
        {439, "NEWS FLTS CR/5D"},  // row 7
        {451, "NEWS FLTS 3D CR-RTS"},  // row 8
        {452, "NEWS FLTS CR/5D/3D"},  // row 9
        {478, "NEWS FLTS 5D NON BC"},  // row 10
        {479, "NEWS FLTS 3D NON BC"},  // row 11
        {484, "NEWS FLTS SCF NON BC"},  // row 12
        {472, "NEWS FLT 5D SCH BC"},  // row 13
        {480, "NEWS FLTS ADC NON BC"},  // row 14
        {482, "NEWS FLTS NON BC WKG"},  // row 15
        {0, ""},  // row 16
        {481, "NEWS FLTS WKG W FCM"},  // row 17
        {0, ""},  // row 18
        {472, "NEWS FLTS 5D BC"},  // row 19
        {473, "NEWS FLTS 3D BC"},  // row 20
        {477, "NEWS FLTS SCF BC"},  // row 21
        {472, "NEWS FLTS 5D SCH BC"},  // row 22
        {474, "NEWS FLTS ADC BC"},  // row 23
        {475, "NEWS FLTS BC WKG"},  // row 24
        {0, ""},  // row 25
        {481, "NEWS FLTS WKG W FCM"},  // row 26
        {708, "NEWS FLTS 5D FSS SCH BC"},  // row 27
        {421, "NEWS FLTS 5D BC/NBC"},  // row 28
        {422, "NEWS FLTS 3D BC/NBC"},  // row 29
        {429, "NEWS FLTS SCF BC/NBC"},  // row 30
        {421, "NEWS FLT 5D SCH BC/NBC"},  // row 31
        {431, "NEWS FLTS ADC BC/NBC"},  // row 32
        {432, "NEWS FLTS BC/NBC WKG"},  // row 33
        {0, ""},  // row 34
        {481, "NEWS FLTS WKG W FCM"},  // row 35
        {704, "NEWS FLTS 5D FSS FAC BC"},  // row 36
    }},
    // 3: Marketing flats
    {{
        {587, "MKT FLTS ECRWSS"},  // row 1
        {588, "MKT FLTS ECRWSH"},  // row 2
        {589, "MKT FLTS ECRLOT"},  // row 3
        {529, "MKT FLTS CR-RTS SCH"},  // row 4
        {549, "MKT FLTS CR/5D SCH"},  // row 5
        {586, "MKT FLTS CR-RTS"},  // row 6
        {539, "MKT FLTS CR/5D"},  // row 7
        {0, ""},  // row 8
        {0, ""},  // row 9
        {578, "MKT FLTS 5D NON BC"},  // row 10
        {579, "MKT FLTS 3D NON BC"},  // row 11
        {0, ""},  // row 12
        {578, "MKT FLT 5D SCH NON BC"},  // row 13
        {580, "MKT FLTS ADC NON BC"},  // row 14
        {582, "MKT FLTS NON BC WKG"},  // row 15
        {0, ""},  // row 16
        {0, ""},  // row 17
        {0, ""},  // row 18
        {572, "MKT FLTS 5D BC"},  // row 19
        {573, "MKT FLTS 3D BC"},  // row 20
        {0, ""},  // row 21
        {572, "MKT FLTS 5D SCH BC"},  // row 22
        {574, "MKT FLTS ADC BC"},  // row 23
        {575, "MKT FLTS BC WKG"},  // row 24
        {0, ""},  // row 25
        {0, ""},  // row 26
        {709, "MKT FLTS 5D FSS SCH BC"},  // row 27
        {521, "MKT FLTS 5D BC/NBC"},  // row 28
        {522, "MKT FLTS 3D BC/NBC"},  // row 29
        {0, ""},  // row 30
        {521, "MKT FLT 5D SCH BC/NBC"},  // row 31
        {531, "MKT FLTS ADC BC/NBC"},  // row 32
        {532, "MKT FLTS BC/NBC WKG"},  // row 33
        {0, ""},  // row 34
        {0, ""},  // row 35
        {705, "MKT FLTS 5D FSS FAC BC"},  // row 36
    }},
    // 4: Marketing flats, kind "P"
    {{
        {599, "MKT MKTG WSS1"},  // row 1
        {600, "MKT MKTG WSH1"},  // row 2
        {601, "MKT MKTG LOT1"},  // row 3
        {0, ""},  // row 4
        {0, ""},  // row 5
        {0, ""},  // row 6
        {598, "MKT MKTG CR-RTS"},  // row 7
        {0, ""},  // row 8
        {0, ""},  // row 9
        {590, "MKT IRREG 5D"},  // row 10
        {596, "MKT IRREG SCF"},  // row 11
        {0, ""},  // row 12
        {590, "MKT IRREG 5D SCH"},  // row 13
        {570, "MKT IRREG NDC"},  // row 14
        {594, "MKT IRREG WKG"},  // row 15
        {0, ""},  // row 16
        {0, ""},  // row 17
        {0, ""},  // row 18
        {670, "MKT MACH 5D"},  // row 19
        {0, ""},  // row 20
        {0, ""},  // row 21
        {670, "MKT MACH 5D SCH"},  // row 22
        {672, "MKT MACH NDC"},  // row 23
        {674, "MKT MACH WKG"},  // row 24
        {0, ""},  // row 25
        {0, ""},  // row 26
        {0, ""},  // row 27
        {0, ""},  // row 28
        {0, ""},  // row 29
        {0, ""},  // row 30
        {0, ""},  // row 31
        {0, ""},  // row 32
        {0, ""},  // row 33
        {0, ""},  // row 34
        {0, ""},  // row 35
        {0, ""},  // row 36
    }},
    // 5: Marketing letters, kind "A"
    {{
        {557, "MKT LTR BC WSS"},  // row 1
        {557, "MKT LTR BC WSH"},  // row 2
        {557, "MKT LTR BC LOT"},  // row 3
        {0, ""},  // row 4
        {0, ""},  // row 5
        {564, "MKT LTR 5D CR-RT BC"},  // row 6
        {0, ""},  // row 7
        {565, "MKT LTR 3D CR-RT BC"},  // row 8
        {0, ""},  // row 9
        {542, "MKT LTR 5D BC"},  // row 10
        {544, "MKT LTR 3D BC"},  // row 11
        {541, "MKT LTR BC 5D SCHEME"},  // row 12
        {543, "MKT LTR BC SCHEME"},  // row 13
        {545, "MKT LTR AADC BC"},  // row 14
        {546, "MKT LTR BC WKG"},  // row 15
        {0, ""},  // row 16
        {0, ""},  // row 17
        {0, ""},  // row 18
        {0, ""},  // row 19
        {0, ""},  // row 20
        {0, ""},  // row 21
        {0, ""},  // row 22
        {0, ""},  // row 23
        {0, ""},  // row 24
        {0, ""},  // row 25
        {0, ""},  // row 26
        {0, ""},  // row 27
        {0, ""},  // row 28
        {0, ""},  // row 29
        {0, ""},  // row 30
        {0, ""},  // row 31
        {0, ""},  // row 32
        {0, ""},  // row 33
        {0, ""},  // row 34
        {0, ""},  // row 35
        {0, ""},  // row 36
    }},
    // 6: Marketing letters, kind "M"
    {{
        {557, "MKT LTR BC WSS"},  // row 1
        {557, "MKT LTR BC WSH"},  // row 2
        {557, "MKT LTR BC LOT"},  // row 3
        {0, ""},  // row 4
        {0, ""},  // row 5
        {564, "MKT LTR 5D CR-RT BC"},  // row 6
        {0, ""},  // row 7
        {565, "MKT LTR 3D CR-RT BC"},  // row 8
        {0, ""},  // row 9
        {0, ""},  // row 10
        {555, "MKT LTR 3D MACH"},  // row 11
        {0, ""},  // row 12
        {0, ""},  // row 13
        {558, "MKT LTR AADC MACH"},  // row 14
        {560, "MKT LTR MACH WKG"},  // row 15
        {0, ""},  // row 16
        {0, ""},  // row 17
        {0, ""},  // row 18
        {0, ""},  // row 19
        {0, ""},  // row 20
        {0, ""},  // row 21
        {0, ""},  // row 22
        {0, ""},  // row 23
        {0, ""},  // row 24
        {0, ""},  // row 25
        {0, ""},  // row 26
        {0, ""},  // row 27
        {0, ""},  // row 28
        {0, ""},  // row 29
        {0, ""},  // row 30
        {0, ""},  // row 31
        {0, ""},  // row 32
        {0, ""},  // row 33
        {0, ""},  // row 34
        {0, ""},  // row 35
        {0, ""},  // row 36
    }},
    // 7: Marketing letters, kind "N"
    {{
        {569, "MKT LTR MACH WSS"},  // row 1
        {569, "MKT LTR MACH WSH"},  // row 2
        {569, "MKT LTR MACH LOT"},  // row 3
        {0, ""},  // row 4
        {0, ""},  // row 5
        {567, "MKT LTR 5D CR-RT MACH"},  // row 6
        {0, ""},  // row 7
        {568, "MKT LTR 3D CR-RT MACH"},  // row 8
        {0, ""},  // row 9
        {0, ""},  // row 10
        {555, "MKT LTR 3D MACH"},  // row 11
        {0, ""},  // row 12
        {0, ""},  // row 13
        {558, "MKT LTR AADC MACH"},  // row 14
        {560, "MKT LTR MACH WKG"},  // row 15
        {0, ""},  // row 16
        {0, ""},  // row 17
        {0, ""},  // row 18
        {0, ""},  // row 19
        {0, ""},  // row 20
        {0, ""},  // row 21
        {0, ""},  // row 22
        {0, ""},  // row 23
        {0, ""},  // row 24
        {0, ""},  // row 25
        {0, ""},  // row 26
        {0, ""},  // row 27
        {0, ""},  // row 28
        {0, ""},  // row 29
        {0, ""},  // row 30
        {0, ""},  // row 31
        {0, ""},  // row 32
        {0, ""},  // row 33
        {0, ""},  // row 34
        {0, ""},  // row 35
        {0, ""},  // row 36
    }},
    // 8: Marketing letters, kind "P"
    {{
        {608, "MKT LTR MAN WSS"},  // row 1
        {608, "MKT LTR MAN WSH"},  // row 2
        {608, "MKT LTR MAN LOT"},  // row 3
        {0, ""},  // row 4
        {0, ""},  // row 5
        {609, "MKT LTR 5D CR-RT MAN"},  // row 6
        {0, ""},  // row 7
        {611, "MKT LTR 3D CR-RT MAN"},  // row 8
        {0, ""},  // row 9
        {604, "MKT LTR 5D MANUAL"},  // row 10
        {606, "MKT LTR 3D MANUAL"},  // row 11
        {0, ""},  // row 12
        {0, ""},  // row 13
        {607, "MKT LTR ADC MANUAL"},  // row 14
        {605, "MKT LTR MANUAL WKG"},  // row 15
        {0, ""},  // row 16
        {0, ""},  // row 17
        {0, ""},  // row 18
        {0, ""},  // row 19
        {0, ""},  // row 20
        {0, ""},  // row 21
        {0, ""},  // row 22
        {0, ""},  // row 23
        {0, ""},  // row 24
        {0, ""},  // row 25
        {0, ""},  // row 26
        {0, ""},  // row 27
        {0, ""},  // row 28
        {0, ""},  // row 29
        {0, ""},  // row 30
        {0, ""},  // row 31
        {0, ""},  // row 32
        {0, ""},  // row 33
        {0, ""},  // row 34
        {0, ""},  // row 35
        {0, ""},  // row 36
    }},
    // 9: Periodicals pallet lines, publication "P"
    {{
        {0, ""},  // row 1
        {0, ""},  // row 2
        {0, ""},  // row 3
        {0, "PER FLTS CR-RTS SCH"},  // row 4
        {0, "PER FLTS CR/5D SCH"},  // row 5
        {0, "PER FLTS CR-RTS"},  // row 6
        {0, "PER FLTS CR/5D"},  // row 7
        {0, ""},  // row 8
        {0, ""},  // row 9
        {0, "PER FLTS 5D NBC"},  // row 10
        {0, "PER FLTS 3D NBC "},  // row 11
        {0, "PER FLTS SCF NBC"},  // row 12
        {0, "PER FLTS 5D SCH NBC"},  // row 13
        {0, "PER FLTS ADC NBC"},  // row 14
        {0, "PER FLTS NBC WKG"},  // row 15
        {0, ""},  // row 16
        {0, "PER FLTS NBC WKG"},  // row 17
        {0, ""},  // row 18
        {0, "PER FLTS 5D BC"},  // row 19
        {0, "PER FLTS 3D BC"},  // row 20
        {0, "PER FLTS SCF BC"},  // row 21
        {0, "PER FLTS 5D SCH BC"},  // row 22
        {0, "PER FLTS ADC BC"},  // row 23
        {0, "PER FLTS BC WKG"},  // row 24
        {0, ""},  // row 25
        {0, "PER FLTS BC WKG"},  // row 26
        {0, "PER FLTS 5D FSS SCH BC"},  // row 27
        {0, "PER FLTS 5D BC/NBC"},  // row 28
        {0, "PER FLTS 3D BC/NBC"},  // row 29
        {0, "PER FLTS SCF BC/NBC"},  // row 30
        {0, "PER FLT 5D SCH BC/NBC"},  // row 31
        {0, "PER FLTS ADC BC/NBC"},  // row 32
        {0, "PER FLTS BC/NBC WKG"},  // row 33
        {0, ""},  // row 34
        {0, "PER FLTS BC/NBC WKG"},  // row 35
        {0, ""},  // row 36
    }},
    // 10: Periodicals pallet lines, publication "N"
    {{
        {0, ""},  // row 1
        {0, ""},  // row 2
        {0, ""},  // row 3
        {0, "NEWS FLTS CR-RTS SCH"},  // row 4
        {0, "NEWS FLTS CR/5D SCH"},  // row 5
        {0, "NEWS FLTS CR-RTS"},  // row 6
        {0, "NEWS FLTS CR/5D"},  // row 7
        {0, ""},  // row 8
        {0, ""},  // row 9
        {0, "NEWS FLTS 5D NON BC"},  // row 10
        {0, "NEWS FLTS 3D NON BC"},  // row 11
        {0, "NEWS FLTS SCF NON BC"},  // row 12
        {0, "NEWS FLTS 5D SCH BC"},  // row 13
        {0, "NEWS FLTS ADC NON BC"},  // row 14
        {0, "NEWS FLTS NON BC WKG"},  // row 15
        {0, ""},  // row 16
        {0, "NEWS FLTS NON BC WKG"},  // row 17
        {0, ""},  // row 18
        {0, "NEWS FLTS 5D BC"},  // row 19
        {0, "NEWS FLTS 3D BC"},  // row 20
        {0, "NEWS FLTS SCF BC"},  // row 21
        {0, "NEWS FLTS 5D SCH BC"},  // row 22
        {0, "NEWS FLTS ADC BC"},  // row 23
        {0, "NEWS FLTS BC WKG"},  // row 24
        {0, ""},  // row 25
        {0, "NEWS FLTS BC WKG"},  // row 26
        {0, "NEWS FLTS 5D FSS SCH BC"},  // row 27
        {0, "NEWS FLTS 5D BC/NBC"},  // row 28
        {0, "NEWS FLTS 3D BC/NBC"},  // row 29
        {0, "NEWS FLTS SCF BC/NBC"},  // row 30
        {0, "NEWS FLTS 5D SCH BC/NBC"},  // row 31
        {0, "NEWS FLTS ADC BC/NBC"},  // row 32
        {0, "NEWS FLTS BC/NBC WKG"},  // row 33
        {0, ""},  // row 34
        {0, "NEWS FLTS BC/NBC WKG"},  // row 35
        {0, ""},  // row 36
    }},
    // 11: Marketing flats pallet lines
    {{
        {0, ""},  // row 1
        {0, ""},  // row 2
        {0, ""},  // row 3
        {0, "STD FLTS CR-RTS SCH"},  // row 4
        {0, "STD FLTS CR/5D SCH"},  // row 5
        {0, "STD FLTS CR-RTS"},  // row 6
        {0, "STD FLTS CR/5D"},  // row 7
        {0, ""},  // row 8
        {0, ""},  // row 9
        {0, "STD FLTS 5D NON BC"},  // row 10
        {0, "STD FLTS 3D NON BC"},  // row 11
        {0, "STD FLTS SCF NON BC"},  // row 12
        {0, "STD FLTS 5D SCH NBC"},  // row 13
        {0, "STD FLTS AFS NON BC"},  // row 14
        {0, "STD FLTS NDC NON BC"},  // row 15
        {0, ""},  // row 16
        {0, "STD FLTS NON BC WKG"},  // row 17
        {0, ""},  // row 18
        {0, "STD FLTS 5D BC"},  // row 19
        {0, "STD FLTS 3D BC"},  // row 20
        {0, "STD FLTS SCF BC"},  // row 21
        {0, "STD FLTS 5D SCH BC"},  // row 22
        {0, "STD FLTS AFS BC"},  // row 23
        {0, "STD FLTS NDC BC"},  // row 24
        {0, ""},  // row 25
        {0, "STD FLTS BC WKG"},  // row 26
        {0, "STD FLTS 5D FSS SCH BC"},  // row 27
        {0, "STD FLTS 5D BC/NBC"},  // row 28
        {0, "STD FLTS 3D BC/NBC"},  // row 29
        {0, "STD FLTS SCF BC/NBC"},  // row 30
        {0, "STD FLTS 5D SCH BC/NBC"},  // row 31
        {0, "STD FLTS AFS BC/NBC"},  // row 32
        {0, "STD FLTS NDC BC/NBC"},  // row 33
        {0, ""},  // row 34
        {0, "STD FLTS BC/NBC WKG"},  // row 35
        {0, ""},  // row 36
    }},
    // 12: First-Class flats
    {{
        {0, ""},  // row 1
        {0, ""},  // row 2
        {0, ""},  // row 3
        {0, ""},  // row 4
        {0, ""},  // row 5
        {0, ""},  // row 6
        {0, ""},  // row 7
        {0, ""},  // row 8
        {0, ""},  // row 9
        {278, "FCM FLTS 5D NON BC"},  // row 10
        {279, "FCM FLTS 3D NON BC "},  // row 11
        {0, ""},  // row 12
        {0, ""},  // row 13
        {280, "FCM FLTS ADC NON BC"},  // row 14
        {282, "FCM FLTS NON BC WKG"},  // row 15
        {0, ""},  // row 16
        {0, ""},  // row 17
        {0, ""},  // row 18
        {272, "FCM FLTS 5D BC"},  // row 19
        {273, "FCM FLTS 3D BC"},  // row 20
        {0, ""},  // row 21
        {0, ""},  // row 22
        {274, "FCM FLTS ADC BC"},  // row 23
        {275, "FCM FLTS BC WKG"},  // row 24
        {0, ""},  // row 25
        {0, ""},  // row 26
        {0, ""},  // row 27
        {221, "FCM FLTS 5D BC/NBC"},  // row 28
        {222, "FCM FLTS 3D BC/NBC"},  // row 29
        {0, ""},  // row 30
        {0, ""},  // row 31
        {231, "FCM FLTS ADC BC/NBC"},  // row 32
        {232, "FCM FLTS BC/NBC WKG"},  // row 33
        {0, ""},  // row 34
        {0, ""},  // row 35
        {0, ""},  // row 36
    }},
    // 13: First-Class letters
    {{
        {0, ""},  // row 1
        {0, ""},  // row 2
        {0, ""},  // row 3
        {0, ""},  // row 4
        {0, ""},  // row 5
        {0, ""},  // row 6
        {0, ""},  // row 7
        {0, ""},  // row 8
        {0, ""},  // row 9
        {267, "FCM LTRS 5D MANUAL"},  // row 10
        {269, "FCM LTRS 3D MANUAL "},  // row 11
        {0, ""},  // row 12
        {0, ""},  // row 13
        {270, "FCM LTRS ADC MANUAL"},  // row 14
        {268, "FCM LTRS MANUAL WKG"},  // row 15
        {0, ""},  // row 16
        {0, ""},  // row 17
        {0, ""},  // row 18
        {0, ""},  // row 19
        {255, "FCM LTRS 3D MACH"},  // row 20
        {0, ""},  // row 21
        {0, ""},  // row 22
        {258, "FCM LTRS AADC MACH"},  // row 23
        {260, "FCM LTRS MACH WKG"},  // row 24
        {0, ""},  // row 25
        {0, ""},  // row 26
        {0, ""},  // row 27
        {242, "FCM LTRS 5D BC"},  // row 28
        {244, "FCM LTRS 3D BC"},  // row 29
        {241, "FCM LTRS BC 5D SCHEME"},  // row 30
        {243, "FCM LTRS BC SCHEME"},  // row 31
        {245, "FCM LTRS AADC BC"},  // row 32
        {246, "FCM LTRS BC WKG"},  // row 33
        {0, ""},  // row 34
        {0, ""},  // row 35
        {0, ""},  // row 36
    }},
    // 14: First-Class flats pallet lines
    {{
        {0, ""},  // row 1
        {0, ""},  // row 2
        {0, ""},  // row 3
        {0, ""},  // row 4
        {0, ""},  // row 5
        {0, ""},  // row 6
        {0, ""},  // row 7
        {0, ""},  // row 8
        {0, ""},  // row 9
        {0, "FCM FLTS 5D NBC"},  // row 10
        {0, "FCM FLTS NBC WKG"},  // row 11
        {0, "FCM FLTS SCF NBC"},  // row 12
        {0, ""},  // row 13
        {0, "FCM FLTS ADC NBC"},  // row 14
        {0, "FCM FLTS NBC WKG"},  // row 15
        {0, ""},  // row 16
        {0, ""},  // row 17
        {0, ""},  // row 18
        {0, "FCM FLTS 5D BC"},  // row 19
        {0, "FCM FLTS BC WKG"},  // row 20
        {0, "FCM FLTS SCF BC"},  // row 21
        {0, ""},  // row 22
        {0, "FCM FLTS ADC BC"},  // row 23
        {0, "FCM FLTS BC WKG"},  // row 24
        {0, ""},  // row 25
        {0, ""},  // row 26
        {0, ""},  // row 27
        {0, "FCM FLTS 5D BC/NBC"},  // row 28
        {0, "FCM FLTS BC/NBC WKG"},  // row 29
        {0, "FCM FLTS SCF BC/NBC"},  // row 30
        {0, ""},  // row 31
        {0, "FCM FLTS ADC BC/NBC"},  // row 32
        {0, "FCM FLTS BC/NBC WKG"},  // row 33
        {0, ""},  // row 34
        {0, ""},  // row 35
        {0, ""},  // row 36
    }},
    // 15: First-Class letters pallet lines
    {{
        {0, ""},  // row 1
        {0, ""},  // row 2
        {0, ""},  // row 3
        {0, ""},  // row 4
        {0, ""},  // row 5
        {0, ""},  // row 6
        {0, ""},  // row 7
        {0, ""},  // row 8
        {0, ""},  // row 9
        {0, "FCM LTRS 5D NBC"},  // row 10
        {0, "FCM LTRS NBC WKG"},  // row 11
        {0, "FCM LTRS SCF NBC"},  // row 12
        {0, ""},  // row 13
        {0, "FCM LTRS ADC NBC"},  // row 14
        {0, "FCM LTRS NBC WKG"},  // row 15
        {0, ""},  // row 16
        {0, ""},  // row 17
        {0, ""},  // row 18
        {0, "FCM LTRS 5D BC"},  // row 19
        {0, "FCM LTRS BC WKG"},  // row 20
        {0, "FCM LTRS SCF BC"},  // row 21
        {0, ""},  // row 22
        {0, "FCM LTRS AADC BC"},  // row 23
        {0, "FCM LTRS BC WKG"},  // row 24
        {0, ""},  // row 25
        {0, ""},  // row 26
        {0, ""},  // row 27
        {0, "FCM LTRS 5D BC/NBC"},  // row 28
        {0, "FCM LTRS BC/NBC WKG"},  // row 29
        {0, "FCM LTRS SCF BC/NBC"},  // row 30
        {0, ""},  // row 31
        {0, "FCM LTRS AADC BC/NBC"},  // row 32
        {0, "FCM LTRS BC/NBC WKG"},  // row 33
        {0, ""},  // row 34
        {0, ""},  // row 35
        {0, ""},  // row 36
    }},
}};

// The row offset of a container level inside a group, by the column of the table:
// 0 tables 1, 2, 9, 10, 11; 1 tables 3, 12; 2 table 4; 3 tables 5, 14, 15;
// 4 tables 6, 7, 8 and table 13 from rows 10 and 19; 5 table 13 from row 28.
const std::array<std::array<std::int32_t, 6>, 20> LevelOffsets = {{
    {0, 0, 0, 0, 0, 0},  // level 0
    {0, 0, 0, 0, 0, 0},  // 1
    {1, 1, 1, 1, 1, 1},  // 2
    {2, 2, 2, 2, 2, 2},  // 3
    {3, 3, 3, 3, 3, 3},  // 4
    {4, 4, 4, 4, 4, 4},  // 5
    {5, 5, 5, 5, 5, 5},  // 6
    {6, 6, 6, 6, 6, 6},  // 7
    {7, 7, 7, 7, 7, 7},  // 8
    {8, 8, 8, 8, 8, 8},  // 9
    {3, 3, 3, 0, 0, 2},  // 10
    {0, 0, 0, 0, 0, 0},  // 11
    {1, 1, 1, 1, 1, 1},  // 12
    {2, 0, 0, 2, 0, 0},  // 13
    {0, 0, 0, 3, 3, 3},  // 14
    {4, 4, 4, 4, 4, 4},  // 15
    {7, 0, 0, 5, 0, 0},  // 16
    {5, 5, 5, 0, 5, 5},  // 17
    {0, 0, 0, 0, 0, 0},  // 18
    {8, 8, 0, 0, 0, 0},  // 19; 20 and up give 0
}};

// The first row of the group of a rate family.
std::int32_t StandardFirstRow(std::string_view family) {
    if (family == "N") return 10;
    if (family == "A") return 19;
    if (family == "M") return 28;
    return 1;
}

struct Choice {
    std::int32_t Table = 0;  // 1 to 15; 0 when no table applies
    std::int32_t FirstRow = 1;
};

Choice ChooseTable(std::string_view cls, std::string_view publication, std::string_view shape, std::string_view kind,
                   std::string_view family, bool irregular, bool pallet) {
    const std::int32_t standard = StandardFirstRow(family);
    const std::int32_t lettersRow = family == "N" ? 10 : 1;
    if (cls == "P") {
        if (publication == "P") return {pallet ? 9 : 1, standard};
        if (publication == "N") return {pallet ? 10 : 2, standard};
        return {};
    }
    if (cls == "S") {
        if (shape == "F") {
            if (pallet) return {11, standard};
            if (kind != "P") return {3, standard};
            return {4, family == "C" ? 1 : (irregular ? 10 : 19)};
        }
        if (shape == "L") {
            if (kind == "A") return {5, lettersRow};
            if (kind == "M") return {6, lettersRow};
            if (kind == "N") return {7, lettersRow};
            if (kind == "P") return {8, lettersRow};
        }
        return {};
    }
    if (cls == "F") {
        if (shape == "F") {
            if (pallet) return {14, standard};
            if (kind != "P") return {12, standard};
            return {};
        }
        if (shape == "L") {
            if (pallet) return {15, standard};
            if (kind == "A") return {13, 28};
            if (kind == "M") return {13, 19};
            if (kind == "P") return {13, 10};
        }
    }
    return {};
}

std::size_t OffsetColumn(const Choice& c) {
    switch (c.Table) {
    case 3: case 12: return 1;
    case 4: return 2;
    case 5: case 14: case 15: return 3;
    case 6: case 7: case 8: return 4;
    case 13: return c.FirstRow == 28 ? 5 : 4;
    default: return 0;
    }
}

}  // namespace

void TVxPostalTables::GetRateLevel(std::string_view cls, std::string_view publication, std::string_view shape,
                                   std::string_view kind, std::string_view family, std::int32_t level,
                                   std::int32_t& code, std::string& text, bool irregular, bool pallet) const {
    const Choice c = ChooseTable(cls, publication, shape, kind, family, irregular, pallet);
    if (c.Table == 0) return;
    std::int32_t offset = 0;
    if (level >= 0 && static_cast<std::size_t>(level) < LevelOffsets.size()) offset = LevelOffsets[level][OffsetColumn(c)];
    const ContentRow& row = ContentTables[c.Table - 1][c.FirstRow - 1 + offset];
    code = row.Code;
    text = row.Text;
}
