// Progress of SEE::ativadata on the calling thread: after each substation, line and operation
// centre, the units done and their total. A hook that throws stops the activation there (the units
// done keep their models, the topology's switching pass is not run) and the exception reaches the
// caller: a way to stop it, for a caller that then discards the network.
#ifndef SEE_ATIVACAO_H
#define SEE_ATIVACAO_H

#include <functional>

extern thread_local std::function<void(int feitos, int total)> avancoativacao;

#endif
