// LabelLines: the presort's label lines as a record source, and the memory
// fields derived after every Get (address blocks, endorsement line,
// carrier-route mark, firm count, barcode digits). Each derived field is
// computed only when the program refers to it.
#pragma once

#include <string>

// Reads the next label line of PrintTextLines into the Address area and the
// memory fields, passing over sample pieces and empty alternates.
void ReadLabelLine();
// The derived fields after a Get of file `file`.
void DeriveMemoryFields(int file);

void SplitRenewalDate();
void BuildAddressBlock();
void BuildContractorAddressBlock();
void BuildDealerAddressBlock();
void PadEndorsementLine();
void BuildCarrierRouteMark();
void FormatFirmCount();
void BuildBarcodeDigits();

// "City State ZIP", cut to 21, 23, 24 and 34 characters as the parts join.
std::string CityStateZipLine(const std::string& city, const std::string& state, const std::string& zip);
