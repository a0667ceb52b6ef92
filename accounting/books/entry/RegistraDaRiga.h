#pragma once
// The navigator's entry, zero and delete without a window, for reviewers and scripts: one JSON
// object on standard output; exit 0 done, 1 refused, 2 bad arguments.
#include <QStringList>

namespace orv::contabilita {

// <folder> <JSON text or file>: one registration entered as "Insert" enters it.
int EseguiRegistraDaRiga(const QStringList& argomenti);
// <folder> <NREG> <yyyy-mm-dd>: zero (`azzera`) or delete the registration.
int EseguiManutenzioneDaRiga(bool azzera, const QStringList& argomenti);

}  // namespace orv::contabilita
