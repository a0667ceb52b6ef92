#pragma once
// The bridge's posting: the posting text of the main program entered through the accounting
// program's journal services, as its single registration window stores one (numbered by the
// year's generator, the rows checked against the chart, the causal's script run, both tables
// written in one transaction, an unbalanced registration never stored).
#include <QString>

namespace orv::contabilita {
class TDM;
}

namespace orv::dllkq {

// The registration number (> 0); 0 when the text is unreadable or the registration was
// refused (nothing stored; the reason in `motivo`).
qint64 RegistraDaXML(contabilita::TDM& tdm, const QString& xml, QString* motivo = nullptr);

}  // namespace orv::dllkq
