#pragma once
// How many CPUs the program may use.

namespace plavun::process {

// The CPUs the process may run on (its affinity mask, which taskset and the job
// objects of Windows narrow); 0 when the system does not tell.
unsigned UsableCpus();

} // namespace plavun::process
