// The JSON document of vxc-dump: the listing, the memory report and the poll
// report in one object. Its schema is described in docs/dump.md; "schema"
// grows when a member changes meaning.
#pragma once

#include "dump/model.h"

namespace dump {

inline constexpr int JSON_SCHEMA = 1;

Json ToJson(const Dump& d);

// One object of a screen as ToJson gives it in "screens"[i]."objects".
Json ObjectToJson(const Object& o);

}  // namespace dump
