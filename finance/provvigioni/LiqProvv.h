#pragma once
// Commission settlement (window code 90, "LiquidazioneProvvigioni"): the sale documents and
// returns of a period split into commission groups (the counted rows of one document with one
// agent at one percentage), those without agent or commission above, those with both below;
// and the commands that assign agents and percentages to the groups' rows and label documents
// as settled. Each command writes all its groups in one transaction: when one is refused none
// is written and the refused group's document is named.
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "platform/dataset/MemTable.h"

namespace orv {

class TDM_RK;

struct FiltriLiqProvv {
  QString periodo = QStringLiteral("TUTTO L'ANNO");
  QString anno = QString::number(QDate::currentDate().year());
  qint64 agente = 0;  // 0: every agent
  QString tipi = QStringLiteral("TUTTI");
  bool soloNonLiquidati = false;  // the hidden box
};

class LiqProvv {
 public:
  explicit LiqProvv(TDM_RK& dm);

  // Upper grid (groups without agent or commission) and lower grid (with both).
  MemTable T_NA, T_A;
  // The document filtering the upper grid; 0 none.
  qint64 FiltroAttivo_Su_NA = 0;
  // The agents (SOGGETTI of kind 'A' by name): ids and names in the same order.
  QList<qint64> idAgenti;
  QStringList nomiAgenti;

  bool CaricaAgenti(QString* errore = nullptr);
  // Reloads both tables; false with the reason (a refused user filter, a failed query).
  bool DoQuery(const FiltriLiqProvv& filtri, QString* errore = nullptr);
  // " Selezionati: n" or " Selezionati: nessuno".
  static QString TestoSelezionati(const MemTable& t);
  // Ticks the groups whose ID is listed (the others cleared).
  static void Seleziona(MemTable& t, const QList<qint64>& id);

  // Upper grid: the selected groups get the agent / the percentage and move down.
  bool AssegnaAgente(qint64 agente, QString* errore = nullptr);
  bool AssegnaProvvigione(double provv, QString* errore = nullptr);
  // Lower grid: agent 0 is "Nessun agente" (the groups move up, their rows lose agent,
  // percentage and commission).
  bool RiassegnaAgente(qint64 agente, QString* errore = nullptr);
  bool RiassegnaProvvigione(double provv, QString* errore = nullptr);
  // Lower grid: the settlement label of the selected groups' documents ('N' not settled).
  bool ImpostaLiquidazione(const QString& etichetta, QString* errore = nullptr);
  // The upper grid shows only the groups of that document (0: all).
  void FiltraSuperiore(qint64 documento);

  static constexpr char NessunaRiga[] = "Nessuna riga selezionata su cui eseguire l'operazione.";

 private:
  struct Gruppo {
    qint64 id = 0, documento = 0, age = 0;
    double provv = 0;
  };
  // The selected groups; the information message when there are none.
  QList<Gruppo> Selezionati(MemTable& t, QString* errore);
  // One UPDATE of DOCD per group, all in one transaction.
  bool ScriviRighe(const QList<Gruppo>& gruppi, const QString& assegnazioni,
                   const QVariantList& valori, QString* errore);
  // Copies the group to the other table with its new values and removes it from this one.
  void Sposta(MemTable& da, MemTable& a, qint64 id, const QList<QPair<QString, QVariant>>& valori);
  QString NomeAgente(qint64 agente) const;
  void Definisci(MemTable& t, int& contatore);

  TDM_RK& dm_;
  int idNA_ = 0, idA_ = 0;
};

}  // namespace orv
