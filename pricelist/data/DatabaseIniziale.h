#pragma once
// Objects a price-list database holds before any structure pass: the domains every table
// uses, the procedure that folds cascaded discounts and the generator of the discount-sheet
// rules. A new database gets them at once; an old one gets only the ones it lacks.
#include <QSqlDatabase>
#include <QString>

namespace orv {

// Creates the missing domains, ACCORPA8S and GEN_SCHEDESCONTO_ID; every statement on its own,
// an existing object left as it is. False when one of them is still missing afterwards.
bool CreaOggettiIniziali(QSqlDatabase& db, QString* errore = nullptr);

// The before-insert trigger of SCHEDESCONTO (ID from GEN_SCHEDESCONTO_ID when null or 0);
// needs the table, hence runs after the structure pass.
bool CreaTriggerSchedeSconto(QSqlDatabase& db, QString* errore = nullptr);

// ACCORPA8S in C++: the single discount equivalent to the percentages applied in cascade.
double Accorpa(std::initializer_list<double> percentuali);

}  // namespace orv
