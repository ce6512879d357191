#pragma once
// The part of a file name the name criterion compares. Positions and counts are UTF-8
// characters, so a key never ends or starts in the middle of one; a byte that is not valid
// UTF-8 counts as one character of its own.
#include <string>
#include <string_view>

#include "engine/criteria.h"
#include "engine/file_infos.h"

namespace tw {

std::string MakeNameKey(std::string_view name, const TNameWork& criterion);

// Whether names are compared whole and with case, so that the name itself is the key and no
// copy needs to be kept in the record.
bool NameIsItsOwnKey(const TNameWork& criterion);

// The record's key: the name itself when it is its own key, otherwise the key stored in
// NameKey, computed on first use.
std::string_view EnsureNameKey(TFileInfos& record, const TNameWork& criterion);

}  // namespace tw
