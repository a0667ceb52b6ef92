#pragma once
// "Selezione del template di stampa": prints the rows of a list or table with a template the
// user picks (RTM: the suite's HTML report templates; RTF: merged by placeholders; XLS), lets
// the user edit it and registers a changed or new template in the database.
#include <QDialog>
#include <functional>

class QComboBox;
class QPagedPaintDevice;

namespace orv {

class DataSet;
class TDM_RK;

class TWPreStampe_RK : public QDialog {
  Q_OBJECT
 public:
  TWPreStampe_RK(TDM_RK& dm, const DataSet* testa, const DataSet* dettaglio, const QString& tipo,
                 const QString& nome, const QString& caption, QWidget* parent = nullptr);

  QString Tipo;
  QString Nome;
  QString HashMD5Template;
  QComboBox* FE2 = nullptr;
  // The file the last print wrote when there was no printer (Report.pdf in the documents).
  QString FileStampato;
  // The report designer: edits the template file modally; replaceable in tests.
  std::function<bool(const QString& file)> designer;

  void ModificaReport();
  void Stampa();
  void CaricaTemplate(const QString& file);
  static QString Md5File(const QString& file);

 private:
  TDM_RK& dm_;
  const DataSet* testa_;
  const DataSet* dettaglio_;
};

}  // namespace orv
