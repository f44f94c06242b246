// "Queue.db" of the claims database folder as the report system's queue: a ReportQueueOpener
// that opens the table for writing (taking its lock) and hands out one new row, written when
// it is posted. Stands in until the dataset layer's TTable carries the claim tables.
#pragma once

#include "driver/DBReportSystem.h"

#include <filesystem>
#include <functional>

// The folder is asked at each opening. Opening throws paradox::Error (NotFound when there is
// no "Queue.db", Locked while another writer holds it); Post throws the writer's errors.
ReportQueueOpener ParadoxReportQueue(std::function<std::filesystem::path()> claimsDatabaseFolder);
