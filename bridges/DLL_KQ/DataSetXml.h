#pragma once
// The bridge's answer of a query: the rows as the dataset XML its host reads (fielddefs and
// recorddata inside one named element below the root).
#include <QSqlQuery>
#include <QString>

namespace orv::dllkq {

// Every row of the query, which has been run. Texts with control characters or "&" and
// binary values go in Base64 CDATA sections, nulls as size -1.
QString DataSetXml(QSqlQuery& query, const QString& elemento, bool solaLettura);

}  // namespace orv::dllkq
