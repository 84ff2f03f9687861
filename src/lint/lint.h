// vxc-lint: checks the panel project in the current folder without writing
// anything, and reports every finding at its file and line.
#pragma once

#include <set>
#include <string>

#include "lint/findings.h"
#include "lint/project.h"
#include "lint/shadow.h"

// Runs every check but the ones named; the findings are sorted by file and
// line.
Findings LINT_Run(const std::set<std::string>& disabled = {});

// Adds every message of the compiler's run that no finding explains, as the
// compiler gives it: a finding explains a message when it lies in the same
// file and block (or line, outside blocks), and is at least as grave.
void LINT_Merge(LintRun& out, const ShadowRun& run);
