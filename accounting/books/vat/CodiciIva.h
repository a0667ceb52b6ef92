#pragma once
// The VAT codes table: the fixed lists of its card and what each item stores, and the
// settings of the list window that maintains it.
#include <QString>
#include <QStringList>

#include "accounting/core/ListaTabella.h"

namespace orv::contabilita {

// Nature of non-taxed operations for e-invoices (the first item empty).
const QStringList& VociNaturaPA();
// Exigibility: "", "Immediata", "Differita", "Split Payment".
const QStringList& VociEsigibilita();
// What a list item stores: as many upper-case characters as the column holds (NATURAPA 4,
// ESIG 1), blanks included.
QString ValoreNaturaPA(const QString& voce);
QString ValoreEsigibilita(const QString& voce);
// The item showing a stored value (-1 when none).
int IndiceNaturaPA(const QString& valore);
int IndiceEsigibilita(const QString& valore);

// "Tabella Codici IVA": table IVA in maintenance mode.
ImpostazioniLista ListaCodiciIva();

}  // namespace orv::contabilita
