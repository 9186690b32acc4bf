#pragma once
// The saved queries of Master.MDB that the data program opens by name, and the upgrade
// that adds them to a master database installed before they existed.
#include "shared/store/schema.h"

#include <string>
#include <vector>

namespace store {

const std::vector<SavedQuery>& pellockQueries();

// Adds the data program's saved queries that the database lacks, in one transaction;
// queries already there are left as they are. Returns the names added.
std::vector<std::string> addMissingPellockQueries(jet::Database& master);

} // namespace store
