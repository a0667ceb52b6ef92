#pragma once
// The contacts library's exchange tables: the 84 text fields of a contact, in the order of the
// memory table TMemContattiGoogle and of the name array sent with each contact.
#include <QList>
#include <utility>

namespace orv {

struct CampoContatto {
  const char* nome;
  int larghezza;
};

// In table order; the name array differs only at UPLOAD_DATE, which it spells "UPDLOAD_DATE".
const QList<CampoContatto>& CampiContattiGoogle();
inline constexpr int NumeroCampiContatto = 84;
inline constexpr int ElementiValoriContatto = 85;
inline constexpr char NomeInviatoUploadDate[] = "UPDLOAD_DATE";

}  // namespace orv
