#pragma once
// What the item card's tests share: the master data on a copy of the current database, choice
// dialogs answered from a list, items written directly, and the card opened on one of them.
#include <QFile>
#include <QList>
#include <QPair>
#include <QSqlField>
#include <QSqlRecord>

#include "core/datamodule/TDM_RK.h"
#include "tests/masterdata/SupportoPrezzi.h"

namespace orv::test {

// The choice dialogs answered in order: [esito, risultato]; none left: cancelled. Each one
// asked is kept.
class DialoghiRisposti : public IFinestreDM {
 public:
  QList<QPair<int, QVariant>> risposte;
  QList<RichiestaDialogs> chiesti;
  bool Login(const QString&, const std::function<bool(const QString&, const QString&)>&) override {
    return false;
  }
  int Dialogs(const RichiestaDialogs& r, QVariant& risultato) override {
    chiesti << r;
    if (risposte.isEmpty()) return 2;
    const auto [esito, valore] = risposte.takeFirst();
    risultato = valore;
    return esito;
  }
  void ImpostazioniConnessione(const QString&, const QString&, const QString&) override {}
  void OperazioneSuFinestra(int, const QVariant&) override {}
};

class SuArticoli : public SuPrezzi {
 protected:
  SuArticoli() {
    auto d = std::make_unique<DialoghiRisposti>();
    dialoghi = d.get();
    dm.registra<IFinestreDM>(std::move(d));
    dm.FILE_CONFIGURAZIONE = QDir(dir.path()).filePath("CFGDB.txt");
  }
  // An item with its three code parts; its id.
  qint64 Articolo(const QString& fam, const QString& cat, const QString& cod,
                  const QString& altro = QString(), const QVariantList& valori = {}) {
    const qint64 id = Sql("select gen_id(GEN_ARTICOLI_ID, 1) from RDB$DATABASE").toLongLong();
    QVariantList v{id, fam, cat, cod};
    v << valori;
    Esegui("insert into ARTICOLI (PROGRESSIVO, FAMART, CATART, CODART" +
               (altro.isEmpty() ? QString() : ", " + altro) + ") values (?, ?, ?, ?" +
               QString(", ?").repeated(valori.size()) + ")",
           v);
    return id;
  }
  void Configura(const QString& riga) {
    QFile f(dm.FILE_CONFIGURAZIONE);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[GENERALE]\n" + riga.toUtf8() + "\n");
  }
  void SolaLettura() {
    QSqlRecord r;
    r.append(QSqlField("UTENTE", QMetaType(QMetaType::QString)));
    r.append(QSqlField("INSEMOD_ART", QMetaType(QMetaType::QString)));
    r.setValue(0, "OSPITE");
    r.setValue(1, "N");
    dm.QUtente = r;
  }
  QStringList Messaggi() const { return interazione.testi(); }
  // A document of that date (its creation date `creato`, else the same) with one row moving
  // the item, written without the documents' own rules.
  void Movimento(qint64 articolo, const QString& data, const QString& movmag, double qta,
                 double totale, const QString& flag = "VEN", const QString& creato = QString()) {
    ++documento_;
    Esegui("execute block as declare variable R integer; begin R = "
           "rdb$set_context('USER_TRANSACTION', 'bulkload', '1'); insert into DOCT (PROGRESSIVO, "
           "TIPODOC, TIPODOC_FLAG, DATAEMISS, DATACREAZ) values (" +
           QString::number(documento_) + ", 'ZZZ', '" + flag + "', date '" + data + "', date '" +
           (creato.isEmpty() ? data : creato) +
           "'); insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, TIPORIGA, ARTICOLO, CODCOMPOSTO, "
           "QTA, TOTPARZ, MOVMAG) values (gen_id(GEN_DOCD_ID, 1), " +
           QString::number(documento_) + ", 10, 'A', " + QString::number(articolo) + ", 'X', " +
           QString::number(qta) + ", " + QString::number(totale) + ", '" + movmag + "'); end");
  }

  DialoghiRisposti* dialoghi = nullptr;

 private:
  int documento_ = 5000;
};

}  // namespace orv::test
