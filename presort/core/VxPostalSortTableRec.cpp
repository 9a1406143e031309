// Code tables of the sort-table record.
#include "presort/core/VxPostalSortTableRec.h"

// The position is the stored level code, so entries must keep their order; code 18, "FRGN", is the
// level IsEntryOrSkipRecord tests.
const std::array<const char*, 24> ContainerLevelTexts = {
    "----", "Sat ", "HD  ", "CR  ", "5DS ", "M5DS", "5CR ", "M5CR", "3CR ", "M3CR", "5DGS", "5D  ",
    "3D  ", "SCF ", "3DGS", "ADC ", "OMX ", "MADC", "FRGN", "....", "PR  ", "METR", "FSS ", "FSSF"};

// Numbered separately from the container levels: "FRGN" is 12 here, not 18.
const std::array<const char*, 13> PackageLevelTexts = {"----", "Sat ", "HD  ", "CR  ", "FSS ", "5DGS", "5D  ",
                                                       "3DGS", "3D  ", "ADC ", "OMX ", "MADC", "FRGN"};

// Texts are padded to five characters.
const std::array<const char*, 14> EntryCodeTexts = {"Basic", "DDU  ", "SCF  ", "BMC  ", "p_DDU", "p_SCF", "p_ADC",
                                                    "p_BMC", "p_FSS", "FSS  ", "f_DDU", "f_SCF", "f_ADC", "f_BMC"};
