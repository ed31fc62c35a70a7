// The DLS extraction as a step of the compiler's job: it reports through the job's
// messages and progress and compiles through the job's Convert.
#pragma once

#include "compiler/CompileJob.h"

namespace toolkit::dls {

// The extraction to hand to CompileJob::SetDlsExtraction: the job's input ".dls" into
// its output ".94b", the working files beside the output.
DlsExtraction JobExtraction();

} // namespace toolkit::dls
