// The containerization driver: turns the packages of the sort table into
// containers, list by list, with the container maker of the mail class and
// shape; puts the trays of Marketing Mail flats on pallets; then brings the
// table into print order and gives containers and packages their final
// numbers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "presort/core/VxPresortContext.h"

// A container maker: the containers of one list, from the table's record
// at `first` on, numbered from `counter` (which it advances).
using TVxContainerMaker = void (*)(TVxPresortContext& ctx, std::size_t first, std::int32_t listNumber,
                                   std::int32_t& counter);
// A pallet maker: the records of the common data's WorkList onto pallets of `level`.
using TVxPalletMaker = void (*)(TVxPresortContext& ctx, std::uint8_t level, std::int32_t& counter);

// The maker of a mail class (0 First-Class, 1 Periodicals, 2 Marketing
// Mail) and shape (0 flats, 1 letters); null where none is made.
TVxContainerMaker ContainerMakerFor(std::uint8_t mailClass, std::uint8_t shape);
// The maker of pallets of trays and tubs.
TVxPalletMaker PalletsOfContainersMaker();

void MakeContainers(TVxPresortContext& ctx);
