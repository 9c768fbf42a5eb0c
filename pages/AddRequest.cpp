/*
 * One add-request mark per page, all lowered at start.
 */
#include "pages/AddRequest.h"

bool AddRequest[PageCount] = {};
