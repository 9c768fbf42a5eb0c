// The pages' add requests: a page's Add item raises its own mark and shows
// the dictionary browser; the browser's double click lowers each raised mark
// and adds the object to that page. GUI thread only.
#pragma once

#include "pages/PageTable.h"

// Element PageOrder - 1.
extern bool AddRequest[PageCount];
