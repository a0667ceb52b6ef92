#pragma once
// Reads the string values of an executable's version block (our embedded block, see
// platform/BloccoVersione.h) for one language.
#include <QObject>
#include <QString>

namespace orv {

class TEPInfoExe : public QObject {
  Q_OBJECT
 public:
  explicit TEPInfoExe(QObject* owner = nullptr);

  // Fills the values from ExeName's block; leaves them unchanged when the file has no block.
  void Execute();

  QString LangId = QStringLiteral("040C");
  QString ExeName;
  QString CompanyName, FileDescription, FileVersion, InternalName, LegalCopyright,
      LegalTradeMarks, OriginalFilename, ProductName, ProductVersion, Comments;
};

}  // namespace orv
