// The checker's findings as documents for other programs: vxc-lint's JSON
// and SARIF formats (the text format is the engine's own).
#pragma once

#include <cstdio>
#include <string>

#include "lint/findings.h"

// One JSON document with every finding and the counts.
void LINT_PrintJson(std::FILE* out, const Findings& f, const std::string& prefix, const std::string& folder);
// One SARIF 2.1.0 log: a run of vxc-lint with every check as a rule and
// every finding as a result, its notes after its message.
void LINT_PrintSarif(std::FILE* out, const Findings& f, const std::string& prefix);
