/*
 * Builds the field list of a contact and calls an external contacts library by function name. The
 * first call that finds the library file creates two memory tables, plus the name and value
 * arrays, and the data module keeps them for later calls. A call then loads the library if it is
 * not loaded yet, runs its initialisation right after loading, and passes three values to the
 * requested function. Failures come back as text in the same result that carries the function's
 * answer, so the caller has to look at that text.
 */
#include "core/bindings/ContattiGoogle.h"

#include <QFile>

#include "core/bindings/LibrerieEsterne.h"
#include "core/datamodule/TDM_RK.h"
#include "platform/PontiAbi.h"
#include "platform/dataset/MemTable.h"

namespace orv {

const QList<CampoContatto>& CampiContattiGoogle() {
  // Built once, on the first call, and returned by reference from then on. The order of appending
  // is the column order, so moving an entry here moves the table column and the sent name
  // together.
  static const QList<CampoContatto> campi = [] {
    QList<CampoContatto> c{
        {"ID", 100},       {"TITLE", 100},   {"OWNER", 100},   {"NOTES", 500},
        {"FULLNAME", 250}, {"COMPANY", 250}, {"LASTNAME", 50}, {"MIDDLENAME", 50},
        {"FIRSTNAME", 50}, {"EMAIL1", 100},  {"EMAIL2", 100},  {"EMAILPEC", 100},
        {"TEL1", 50},      {"TEL2", 50},     {"FAX", 50},      {"CELL", 50}};
    // Names built from the endings _2 to _5 live as long as the program: the list is static.
    static const char* const indirizzi[4][6] = {
        {"DENOMINDI_2", "TEL1_2", "TEL2_2", "FAX_2", "CELL_2", "EMAIL_INDI_2"},
        {"DENOMINDI_3", "TEL1_3", "TEL2_3", "FAX_3", "CELL_3", "EMAIL_INDI_3"},
        {"DENOMINDI_4", "TEL1_4", "TEL2_4", "FAX_4", "CELL_4", "EMAIL_INDI_4"},
        {"DENOMINDI_5", "TEL1_5", "TEL2_5", "FAX_5", "CELL_5", "EMAIL_INDI_5"}};
    for (const auto& g : indirizzi) {
      c << CampoContatto{g[0], 100};
      for (int i = 1; i < 6; ++i) c << CampoContatto{g[i], 50};
    }
    // Widths by position in each row of sedi: INDIRIZZO 250, CAP 10, CITTA 250, PROV 10, NAZIONE
    // 100, ZONA 100.
    const int larghezze[6] = {250, 10, 250, 10, 100, 100};
    static const char* const sedi[5][6] = {
        {"INDIRIZZO", "CAP", "CITTA", "PROV", "NAZIONE", "ZONA"},
        {"INDIRIZZO_2", "CAP_2", "CITTA_2", "PROV_2", "NAZIONE_2", "ZONA_2"},
        {"INDIRIZZO_3", "CAP_3", "CITTA_3", "PROV_3", "NAZIONE_3", "ZONA_3"},
        {"INDIRIZZO_4", "CAP_4", "CITTA_4", "PROV_4", "NAZIONE_4", "ZONA_4"},
        {"INDIRIZZO_5", "CAP_5", "CITTA_5", "PROV_5", "NAZIONE_5", "ZONA_5"}};
    for (const auto& g : sedi)
      for (int i = 0; i < 6; ++i) c << CampoContatto{g[i], larghezze[i]};
    c << CampoContatto{"PARTITA_IVA", 50} << CampoContatto{"CODICE_FISCALE", 50}
      << CampoContatto{"BANCA", 50} << CampoContatto{"CODICE_CONTABILITA", 50}
      << CampoContatto{"CAT_MERC", 100} << CampoContatto{"LAST_UPD", 50}
      << CampoContatto{"UPLOAD_DATE", 50};
    for (const char* e :
         {"ETICHETTA_1", "ETICHETTA_2", "ETICHETTA_3", "ETICHETTA_4", "ETICHETTA_5"})
      c << CampoContatto{e, 100};
    // These two close the count: 16 + 4*6 + 5*6 + 7 + 5 + 2 = 84, which NumeroCampiContatto must
    // keep matching.
    c << CampoContatto{"SITO", 250} << CampoContatto{"CANCELLATO", 1};
    return c;
  }();
  return campi;
}

QVariant TDM_RK::Lancia_DLL_GoogleContacts(const QString& nomedll, const QString& quale,
                                           const QVariant& par1, const QVariant& par2,
                                           const QVariant& par3) {
  namespace g = gcontacts;
  LibrerieEsterne::Modulo& modulo = librerie_->contatti;
  QVariant risultato = QString();
  const QString file = FileLibreria(nomedll, Cartella_Programma, g::NomeLibreria);
  if (!QFile::exists(file)) return QStringLiteral("DLL NON TROVATA");
  const QString nome = quale.toUpper();

  if (!TMemEtichetteGoogle) {
    TMemEtichetteGoogle = std::make_unique<MemTable>();
    TMemEtichetteGoogle->AggiungiCampo(QStringLiteral("ID"), TipoDato::Testo, 100);
    TMemEtichetteGoogle->AggiungiCampo(QStringLiteral("SUMMARY"), TipoDato::Testo, 100);
  }
  if (!TMemContattiGoogle) {
    TMemContattiGoogle = std::make_unique<MemTable>();
    // Cleared and refilled together with the table, so that name i belongs to column i.
    v_fiels_gcontacts.clear();
    for (const CampoContatto& c : CampiContattiGoogle()) {
      const QString n = QString::fromLatin1(c.nome);
      TMemContattiGoogle->AggiungiCampo(n, TipoDato::Testo, c.larghezza);
      v_fiels_gcontacts << (n == QLatin1String("UPLOAD_DATE")
                                ? QString::fromLatin1(NomeInviatoUploadDate)
                                : n);
    }
    // One element longer than the list of names: 85 against 84.
    v_values_gcontacts = QVariantList(ElementiValoriContatto);
  }

  try {
    // Either sign of an unloaded module, a zero handle or an empty library pointer, leads to a new
    // load and a new initialisation.
    if (Handle_GoogleContacts == 0 || !modulo.libreria) {
      Handle_GoogleContacts = librerie_->carica(modulo, file);
      // A module that does not load is a failure, not a silent success.
      if (Handle_GoogleContacts == 0) return QStringLiteral("ERRORE: CARICAMENTO DLL FALLITO");
      const auto inizializza = reinterpret_cast<g::FnInizializza>(
          LibrerieEsterne::funzione(modulo, g::INIZIALIZZADLLGOOGLECONTACTS));
      if (!inizializza)
        risultato = QStringLiteral("ERRORE: INIZIALIZZAZIONE DLL FALLITA");
      else
        inizializza(&risultato, HandleApplicazione, &par1);
    }
    // A text left by the initialisation stops the call here and is returned as it is. Asking for
    // the initialisation by name does not run it a second time.
    if (nome != QLatin1String(g::INIZIALIZZADLLGOOGLECONTACTS) && risultato.toString().isEmpty()) {
      const auto f =
          reinterpret_cast<g::FnFunzione>(LibrerieEsterne::funzione(modulo, nome.toLatin1()));
      if (!f)
        return QStringLiteral("ERRORE: FUNZIONE \"") + nome + QStringLiteral("\" NON CARICATA");
      f(&risultato, &par1, &par2, &par3);
    }
  } catch (...) {
    return QStringLiteral("ERRORE: GENERICO");
  }
  return risultato;
}

}  // namespace orv
