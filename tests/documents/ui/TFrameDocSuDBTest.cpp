// The attachment frame's widgets on a real DOCEXT database: the empty text, the flag columns
// by owner kind, a drop of files and the menu's commands.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTableView>
#include <QUrl>

#include "documents/attachments/DocSuDB.h"
#include "documents/ui/TFrameDocSuDB.h"
#include "platform/ConnessioneFb.h"
#include "platform/dataset/MemTable.h"
#include "tests/documents/SupportoDocumenti.h"

namespace {

using namespace orv::test;

// Each test has its own DOCEXT database in the fixture's folder, beside the main one.
class FrameAllegati : public DocumentoSuDatabase {
 protected:
  void SetUp() override {
    orv::DestinazioneDb d;
    d.percorso = QDir(a.cartella()).filePath("DOCEXT.FDB");
    d.utente = "SYSDBA";
    d.password = "masterkey";
    // The file does not exist yet in the test's folder, so opening the connection has to create
    // it.
    d.creaDatabase = true;
    ASSERT_TRUE(orv::ApriConnessione(a.dm().ConneDocExt, d).ok);
  }
  // Makes a real file whose content is its own name and returns its full path, ready to be dropped
  // on the grid.
  QString File(const QString& nome) {
    const QString p = QDir(a.cartella()).filePath(nome);
    QFile f(p);
    // Not an ASSERT, which cannot be used in a function that returns a value.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(nome.toUtf8());
    return p;
  }
  // The titles of the visible columns, in model order; a column hidden for this kind of owner is
  // left out.
  QStringList Intestazioni(orv::TFrameDocSuDB& f) {
    QStringList h;
    QAbstractItemModel* m = f.GView()->model();
    for (int c = 0; c < m->columnCount(); ++c)
      if (!f.GView()->isColumnHidden(c)) h << m->headerData(c, Qt::Horizontal).toString();
    return h;
  }
  // The events hold a pointer to dati, so it has to live until both have been delivered; sendEvent
  // delivers them at once, before this function returns.
  void Lascia(orv::TFrameDocSuDB& f, const QStringList& percorsi) {
    QMimeData dati;
    QList<QUrl> url;
    for (const QString& p : percorsi) url << QUrl::fromLocalFile(p);
    dati.setUrls(url);
    // A drag entering the grid, then the drop, as the platform delivers them.
    QDragEnterEvent entra(QPoint(5, 5), Qt::CopyAction, &dati, Qt::LeftButton, Qt::NoModifier);
    // Sent to the viewport because that is the widget under the pointer in a scrolling view; the
    // grid itself would not be the target of a real drag.
    QApplication::sendEvent(f.GView()->viewport(), &entra);
    QDropEvent e(QPointF(5, 5), Qt::CopyAction, &dati, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.GView()->viewport(), &e);
  }
};

// The empty text and the row count must move together: shown at 0 rows, hidden at 1, and shown
// again after the delete.
TEST_F(FrameAllegati, VuotoPoiUnFileLasciatoPoiEliminato) {
  orv::TFrameDocSuDB f(a.dm());
  ASSERT_TRUE(f.InitFrameDocSuDB({"", "DocExtOV", "DOCUMENTI", 8, "Documenti", "", "", "", ""}));
  f.show();
  EXPECT_TRUE(f.Vuoto()->isVisible());
  EXPECT_EQ(f.Vuoto()->text(), "Nessun documento associato");
  // A fixed list and not a set of contains() checks, so an extra column for this owner kind fails
  // too.
  EXPECT_EQ(Intestazioni(f), (QStringList{"ID", "Descrizione documento", "Nome originale", " ",
                                          "Data ins.", "Ver."}));
  const QString foto = File("foto.jpg");
  Lascia(f, {foto});
  EXPECT_FALSE(f.Vuoto()->isVisible());
  EXPECT_EQ(f.GView()->model()->rowCount(), 1);
  // The same name dropped again is skipped.
  Lascia(f, {foto});
  // The count is still 1, so the second drop neither added a copy nor replaced the row with two.
  EXPECT_EQ(f.GView()->model()->rowCount(), 1);
  QStringList voci;
  for (QAction* azione : f.Menu()->actions()) voci << azione->text();
  EXPECT_EQ(voci, (QStringList{"Refresh", "Scan", "Collega/Copia file...", "Elimina", "Apri",
                               "Trasferisci in locale"}));
  // The command number is used as the position in the menu, so the order of the entries and the
  // numbering of the commands have to change together. The file dropped last is the one deleted.
  f.Menu()->actions().at(orv::CmdElimina)->trigger();
  EXPECT_EQ(f.GView()->model()->rowCount(), 0);
  EXPECT_TRUE(f.Vuoto()->isVisible());
}

// Four labels are passed but just the first three give a column. The header is the short "St.2",
// while the full label is kept as its tooltip.
TEST_F(FrameAllegati, IContrattiMostranoLeLoroTreColonneDiStampa) {
  orv::TFrameDocSuDB f(a.dm());
  const QStringList e = orv::EtichetteStampaDocSuDB("CONTRATTI");
  ASSERT_TRUE(f.InitFrameDocSuDB({"", "DocExtOV", "CONTRATTI", 3, "CONTRATTI", e[0], e[1], e[2], e[3]}));
  const QStringList h = Intestazioni(f);
  EXPECT_TRUE(h.contains("St.1") && h.contains("St.2") && h.contains("St.3"));
  EXPECT_FALSE(h.contains("St.4"));
  QAbstractItemModel* m = f.GView()->model();
  for (int c = 0; c < m->columnCount(); ++c)
    if (m->headerData(c, Qt::Horizontal).toString() == "St.2")
      EXPECT_EQ(m->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString(), "Stampa al rinnovo");
}

// The owner number is 0, so there is nothing to attach the file to and the drop must leave the
// grid empty.
TEST_F(FrameAllegati, SenzaProprietarioNessunFileEntra) {
  orv::TFrameDocSuDB f(a.dm());
  ASSERT_TRUE(f.InitFrameDocSuDB({"", "DocExtOV", "ARTICOLI", 0, "Articoli", "", "", "", ""}));
  Lascia(f, {File("scheda.pdf")});
  EXPECT_EQ(f.GView()->model()->rowCount(), 0);
}

}  // namespace
