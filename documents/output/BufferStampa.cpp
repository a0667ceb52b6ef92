/*
 * Turns the open document into ready texts for printing: one head record and one record per
 * printed row. PreparaStampaDocumento closes and reopens both buffers, declares their fields on
 * first use and appends a head record that stays pending through the whole run. It writes the head
 * texts, gathers the document's rows in memory, appends them in one go, then adds the totals that
 * depend on the rows and posts the head. Lookups through Lettura give an empty value on failure
 * and do not stop the print. Fields go by the number in their name, from which VAT slots and
 * deadlines are computed.
 */
#include "documents/output/BufferStampa.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <array>

#include "core/datamodule/ServiziDocumenti.h"
#include "platform/FormatoItaliano.h"
#include "platform/dataset/MemTable.h"

namespace orv {
namespace {

// Widths of the head buffer's fields C0 to C151.
constexpr std::array<int, 152> kLarghezzeTesta = [] {
  std::array<int, 152> l{};
  // Each field starts at 15 and the pairs below, field number then width, replace that: C39 gets
  // 50, while C40, which has no pair, stays at 15.
  for (int& x : l) x = 15;
  const int note[][2] = {
      {0, 10},   {1, 100},  {2, 30},  {3, 40},  {4, 20},  {5, 4},   {6, 12},  {7, 12},
      {8, 12},   {13, 4},   {14, 50}, {15, 35}, {16, 80}, {17, 35}, {18, 35}, {19, 35},
      {20, 35},  {21, 1},   {22, 1},  {23, 1},  {24, 1},  {25, 50}, {26, 35}, {27, 100},
      {28, 100}, {29, 50},  {30, 12}, {31, 12}, {32, 12}, {33, 12}, {34, 10}, {35, 100},
      {36, 100}, {37, 100}, {38, 3},  {39, 50}, {43, 3},  {44, 50}, {46, 100}, {47, 100},
      {48, 3},   {49, 50},  {53, 3},  {54, 50}, {58, 3},  {59, 25}, {63, 3},  {64, 25},
      {72, 100}, {73, 60},  {74, 100}, {75, 50}, {76, 75}, {78, 100}, {79, 60}, {80, 100},
      {81, 50},  {82, 35},  {85, 1},  {86, 1},  {87, 40}, {88, 3},  {89, 40}, {90, 3},
      {91, 40},  {92, 3},   {93, 40}, {94, 20}, {95, 40}, {96, 1},  {97, 1},  {98, 1},
      {99, 1},   {100, 1},  {103, 40}, {104, 40}, {130, 1}, {131, 6}, {145, 150}, {146, 50},
      {147, 12}, {148, 50}, {149, 25}, {150, 25}, {151, 25}};
  for (const auto& n : note) l[static_cast<size_t>(n[0])] = n[1];
  return l;
}();

QString C(int n) { return QStringLiteral("C%1").arg(n); }

QString Due(double v) { return formatoNumero(v, 2); }

// A number printed with `decimali`, empty when it is zero.
QString NumeroONiente(const QVariant& v, int decimali) {
  // The test is on the unrounded value: 0.004 with two decimals is still formatted, while a null
  // variant converts to 0 and gives an empty text.
  const double d = v.toDouble();
  return d == 0 ? QString() : formatoNumero(d, decimali);
}

QString Testo(const QVariant& v) {
  // Dates are told apart by the variant's own type, since a plain toString would not give the
  // Italian form. A date with time loses its time.
  if (v.metaType().id() == QMetaType::QDate) return formatoData(v.toDate());
  if (v.metaType().id() == QMetaType::QDateTime) return formatoData(v.toDateTime().date());
  return v.toString();
}

// One statement prepared once for a burst of reads with a bound key; an empty value on any
// failure (the optional reads of the buffers leave their fields empty then).
class Lettura {
 public:
  Lettura(const QSqlDatabase& db, const QString& sql) : q_(db) {
    // Has to be set before the statement runs; these reads only step forward.
    q_.setForwardOnly(true);
    // A failed prepare is only remembered here; Primo then returns an invalid variant without
    // running anything.
    pronta_ = q_.prepare(sql);
  }
  QVariant Primo(const QVariant& chiave) {
    if (!pronta_) return {};
    q_.bindValue(0, chiave);
    QVariant v;
    if (q_.exec() && q_.next()) v = q_.value(0);
    // Closes the result so the same prepared statement can run again with another key; the value
    // is already held in v.
    q_.finish();
    return v;
  }
  // For reads that need more than the first column. The caller checks pronta() first, then binds
  // and runs the statement itself.
  QSqlQuery& query() { return q_; }
  bool pronta() const { return pronta_; }

 private:
  QSqlQuery q_;
  bool pronta_ = false;
};

// The address kind printed beside a name: only kinds other than the subject's own addresses.
QString TipoIndirizzo(Lettura& lettura, const QString& id) {
  if (id.trimmed().isEmpty()) return {};
  const QVariant t = lettura.Primo(id);
  // Covers no row, a failed read and a null column alike.
  if (t.isNull()) return {};
  const QString k = t.toString().trimmed();
  if (k == QLatin1String("SEDE") || k == QLatin1String("INDIRIZZO") ||
      k == QLatin1String("AGGIUNTIVO FILIALE"))
    return {};
  return t.toString();
}

}  // namespace

void DefinisciTStampaT(MemTable& t) {
  // A second print of the same document finds the fields already declared and must not add them
  // again.
  if (t.FieldCount() > 0) return;
  for (int i = 0; i <= 151; ++i) {
    t.AggiungiCampo(C(i), TipoDato::Testo, kLarghezzeTesta[static_cast<size_t>(i)]);
    // C72B, C72C, C78B and C78C come right after their number, so from C73 on a field's position
    // no longer equals its number: C73 is the 76th field. Head fields therefore have to be reached
    // by name.
    if (i == 72 || i == 78) {
      t.AggiungiCampo(C(i) + u'B', TipoDato::Testo, 50);
      t.AggiungiCampo(C(i) + u'C', TipoDato::Testo, 50);
    }
  }
  t.AggiungiCampo(QStringLiteral("C67NO_SP"), TipoDato::Testo, 25);
  t.AggiungiCampo(QStringLiteral("TOTMERCI"), TipoDato::Testo, 25);
  t.AggiungiCampo(QStringLiteral("CLIQ"), TipoDato::Testo, 100);
  for (const char* m : {"M1", "M2", "M3"}) t.AggiungiCampo(QString::fromLatin1(m), TipoDato::Memo);
  t.AggiungiCampo(QStringLiteral("F"), TipoDato::Blob);
}

void DefinisciTStampaD(MemTable& t) {
  if (t.FieldCount() > 0) return;
  for (int i = 0; i <= 22; ++i) {
    const bool memo = i == 18 || i == 19;
    // Widths by number: C18 and C19 are memos without a width, C17 takes 15, C20 and C21 take 50,
    // C22 takes 100 and the rest 80.
    t.AggiungiCampo(C(i), memo ? TipoDato::Memo : TipoDato::Testo,
                    memo ? 0 : (i == 17 ? 15 : (i >= 20 ? (i == 22 ? 100 : 50) : 80)));
    // Adds C11C and C12C, which receive the unit cost and total cost beside the net price and row
    // total.
    if (i == 11 || i == 12) t.AggiungiCampo(C(i) + u'C', TipoDato::Testo, 25);
  }
  t.AggiungiCampo(QStringLiteral("SCHEDASCONTO"), TipoDato::Testo, 20);
  t.AggiungiCampo(QStringLiteral("CBARCODE"), TipoDato::Testo, 35);
}

// The value is reduced to its date first, so a time part cannot keep a marker date from matching.
// A null or unreadable value gives an empty text.
QString TestoConsegna(const QVariant& dataconsegna) {
  QDate d = dataconsegna.toDate();
  if (!d.isValid()) return {};
  // Written as dd/mm/yy and read back, as the markers were always compared.
  const QString scritta = d.toString(QStringLiteral("dd/MM/yy"));
  // The special dates must be tested before the plain date is returned: 3 January 2000 gives
  // "appena disp. ", while 5 January 2000 gives 05/01/00.
  if (d <= QDate(2000, 1, 1)) return {};
  if (d == QDate(2000, 1, 2)) return QStringLiteral("disp. imm.");
  if (d == QDate(2000, 1, 3)) return QStringLiteral("appena disp. ");
  if (d == QDate(2000, 1, 4)) return QStringLiteral("pronta cons.");
  return scritta;
}

void PreparaStampaDocumento(IDocumentoDM& DBDoc, const QSqlDatabase& db,
                            const OpzioniStampaDocumento& o, const QByteArray* Firma) {
  MemTable* testaBuf = DBDoc.Tabella(QStringLiteral("TStampaT"));
  MemTable* righeBuf = DBDoc.Tabella(QStringLiteral("TStampaD"));
  MemTable* testa = DBDoc.TMemTesta();
  MemTable* dett = DBDoc.TMemDett();
  if (!testaBuf || !righeBuf || !testa || !dett) return;
  // Both tables are closed first, as the field declarations below expect.
  testaBuf->Close();
  righeBuf->Close();
  DefinisciTStampaT(*testaBuf);
  DefinisciTStampaD(*righeBuf);
  if (!testaBuf->Open() || !testaBuf->Append()) return;
  // Without a head record there is nothing to print: the new buffer record is dropped and the rows
  // buffer stays closed.
  if (!testa->Active() || testa->IsEmpty()) {
    testaBuf->Cancel();
    return;
  }
  MemTable& T = *testaBuf;
  const auto h = [testa](const char* campo) { return testa->Value(QString::fromLatin1(campo)); };
  const auto hs = [&h](const char* campo) { return h(campo).toString(); };
  const auto hd = [&h](const char* campo) { return h(campo).toDouble(); };
  // Writes into the record appended above, which stays pending until the Post at the end.
  const auto metti = [&T](const QString& campo, const QString& valore) { T.SetValue(campo, valore); };

  // 2. Plain head values.
  metti(C(0), hs("PROGRESSIVO"));
  metti(C(1), hs("CODICE"));
  metti(C(2), hs("_COMMESSA"));
  metti(C(3), hs("_DESCRTIPODOC"));
  metti(C(4), hs("NUMERAZIONE"));
  metti(C(5), hs("ANNO"));
  metti(C(6), Testo(h("DATACREAZ")));
  metti(C(7), Testo(h("DATAEMISS")));
  QString protocollo = hs("PROTOCOLLO");
  // The marker is 11 characters long, so "125  -  RIPET." is cut back to "125".
  if (protocollo.contains(QLatin1String("  -  RIPET."))) protocollo.chop(11);
  metti(C(8), protocollo);
  metti(C(9), hs("FILIDESTDOC"));
  metti(C(11), hs("FILIDESTMERCE"));
  metti(C(13), hs("AGE"));
  metti(C(14), hs("RAGSOCAGENTE"));
  metti(C(15), hs("_Pagamento"));

  // 3. The customer's bank for collections it pays through its bank, else ours.
  const QString emriba = hs("_EMRIBA").trimmed();
  const QString tipodoc = hs("TIPODOC").trimmed();
  // All five conditions must hold for the customer's bank to be printed; an _EMRIBA of B, D or S,
  // the type OAF or a type beginning with R leads to the internal bank.
  if (emriba != QLatin1String("B") && emriba != QLatin1String("D") &&
      emriba != QLatin1String("S") && tipodoc != QLatin1String("OAF") &&
      !tipodoc.startsWith(u'R')) {
    metti(C(16), hs("BANCA") + u' ' + hs("_BANCHECLI"));
  } else {
    const QString interna = hs("BANCA_INTERNA");
    // Written before the lookup as a fallback: code and description, cut to 35 characters, remain
    // when the bank has no IBAN or cannot be read.
    metti(C(16), (interna + u' ' + hs("_DESCRBANCAINTERNA")).left(35).trimmed());
    if (!interna.trimmed().isEmpty()) {
      Lettura bapp(db, QStringLiteral("select IBAN, BIC from BAPP where CODICE = ?"));
      if (bapp.pronta()) {
        // Two columns are needed, so the statement is run directly instead of through Primo.
        QSqlQuery& q = bapp.query();
        q.bindValue(0, interna);
        if (q.exec() && q.next()) {
          const QString iban = q.value(0).toString().trimmed();
          const QString bic = q.value(1).toString().trimmed();
          if (!iban.isEmpty()) {
            QString riga = QStringLiteral("IBAN: ") + iban;
            // With an Italian IBAN of 27 characters and a BIC of 11 the line takes 6 + 27 + 8 + 11
            // = 52 characters, within the 80 of C16.
            if (!bic.isEmpty()) riga += QStringLiteral(" - BIC: ") + bic;
            metti(C(16), riga);
          }
        }
      }
    }
  }

  // 4. Delivery and carrier.
  metti(C(17), hs("_RESA"));
  metti(C(18), hs("_Consegna"));
  metti(C(19), hs("_Imballi"));
  metti(C(20), hs("_ModalitaTrasporto"));
  const QString trasp = hs("TRASP").trimmed();
  // C21 to C24 work as tick boxes: at most one gets an X, and another TRASP value leaves all four
  // empty.
  metti(C(21), trasp == QLatin1String("VET") ? QStringLiteral("X") : QString());
  metti(C(22), trasp == QLatin1String("CED") ? QStringLiteral("X") : QString());
  metti(C(23), trasp == QLatin1String("CES") ? QStringLiteral("X") : QString());
  metti(C(24), trasp == QLatin1String("CFC") ? QStringLiteral("X") : QString());
  metti(C(25), hs("_Causale"));
  metti(C(26), hs("_Aspetto"));
  metti(C(27), hs("_CORRIERE"));
  QString corriere = hs("_INDIRIZZOCORRIERE") + QStringLiteral("    ") + hs("_CAPCORRIERE") + u' ' +
                     hs("_CITTACORRIERE") + QStringLiteral(" (") + hs("_PROVCORRIERE").trimmed() +
                     u')';
  // With all carrier parts blank only the brackets around the province are left, and the line is
  // emptied rather than printed as "()".
  if (corriere.trimmed() == QLatin1String("()")) corriere.clear();
  metti(C(28), corriere);
  metti(C(30), hs("NCOLLI"));
  metti(C(31), hs("PESO"));
  metti(C(32), hs("DATARITIRO"));
  metti(C(33), hs("ORARITIRO"));
  metti(QStringLiteral("M1"), hs("NOTE"));
  metti(QStringLiteral("M2"), hs("ALLEGATI"));

  // 5. VAT summary, transport, stamp duty, totals.
  double impo = 0, iva = 0;
  for (int i = 1; i <= 4; ++i) {
    const QString n = QString::number(i);
    // Each slot takes five fields: code, description, taxable amount, rate and VAT. Slot 1 starts
    // at C38, slot 2 at 38 + 5 = C43, and slot 4 runs from C53 to C57.
    const int base = 38 + 5 * (i - 1);
    const QString codice = testa->Value("CODIVA" + n).toString();
    metti(C(base), codice);
    metti(C(base + 1), testa->Value("DESCIVA" + n).toString());
    // Summed before the check on the code, so an amount in a slot without code is not printed on
    // its own line yet still counts in the totals below.
    impo += testa->Value("IMPO" + n).toDouble();
    iva += testa->Value("IVA" + n).toDouble();
    // A slot without code prints no amounts, whatever they hold.
    if (codice.trimmed().isEmpty()) continue;
    metti(C(base + 2), Due(testa->Value("IMPO" + n).toDouble()));
    metti(C(base + 3), Due(testa->Value("ALIVA" + n).toDouble()));
    metti(C(base + 4), Due(testa->Value("IVA" + n).toDouble()));
  }
  const double trasporto = hd("TRASPORTO");
  // Transport uses the next block of five, C58 to C62, in the same layout. Its rate and VAT are
  // filled only if at least one of them is not zero.
  if (trasporto != 0) {
    metti(C(58), QStringLiteral("TRA"));
    metti(C(59), QStringLiteral("Spese di trasporto"));
    metti(C(60), Due(trasporto));
    if (hd("ALIVATRASP") != 0 || hd("IVATRASP") != 0) {
      metti(C(61), Due(hd("ALIVATRASP")));
      metti(C(62), Due(hd("IVATRASP")));
    }
  }
  if (hd("SPESEBOLLI") != 0) {
    metti(C(63), QStringLiteral("BOL"));
    metti(C(64), QStringLiteral("BOLLO VIRTUALE"));
    metti(C(65), Due(hd("SPESEBOLLI")));
  }
  const auto seNonZero = [&metti](int campo, double v) {
    if (v != 0) metti(C(campo), Due(v));
  };
  // With taxable amounts 100 and 50, VAT 22 and 5, transport 10 and its VAT 2.20, C66 gets 29.20,
  // C67 gets 150 and C144 gets 160. A zero total leaves its field unset.
  seNonZero(66, iva + hd("IVATRASP"));
  seNonZero(67, impo);
  seNonZero(144, impo + trasporto);
  seNonZero(68, hd("SPESEDOC"));
  seNonZero(69, hd("TOTALEANETTORITENUTA"));
  // Step 8 empties this field again when there is no withholding, so it has to be written before
  // that step.
  seNonZero(70, hd("TOTALEALORDORITENUTA"));

  // 6. Holder and goods destination.
  metti(C(71), tipodoc == QLatin1String("DDT") ? QStringLiteral("Cessionario")
                                               : QStringLiteral("Spett.le"));
  Lettura tipoIndirizzo(db, QStringLiteral("select TIPOINDIRIZZO from SOGGETTI where IDENTIFICATIVO = ?"));
  metti(C(72), hs("RAGSOC1"));
  metti(QStringLiteral("C72B"), hs("ID_CLI"));
  metti(QStringLiteral("C72C"), TipoIndirizzo(tipoIndirizzo, hs("ID_CLI")));
  metti(C(73), hs("INDIRIZZO1"));
  metti(C(74), hs("CAP1") + u' ' + hs("CITTA1") + u' ' + hs("PROV1"));
  metti(C(75), hs("NAZIONE1"));
  const QString piva = hs("PIVA1"), cfisc = hs("CFISC1");
  // Both codes are joined by a dash, a single one stands alone, and with neither the field stays
  // unset.
  if (!piva.trimmed().isEmpty())
    metti(C(76), cfisc.trimmed().isEmpty() ? piva : piva + QStringLiteral("  -  ") + cfisc);
  else if (!cfisc.trimmed().isEmpty())
    metti(C(76), cfisc);
  metti(C(77), QStringLiteral("Dest. merce"));
  metti(C(78), hs("RAGSOC2"));
  metti(QStringLiteral("C78B"), hs("ID_CLI2"));
  metti(QStringLiteral("C78C"), TipoIndirizzo(tipoIndirizzo, hs("ID_CLI2")));
  metti(C(79), hs("INDIRIZZO2"));
  metti(C(80), hs("CAP2") + u' ' + hs("CITTA2") + u' ' + hs("PROV2"));
  metti(C(81), hs("NAZIONE2"));
  metti(C(146), hs("PIVA2"));

  // 7. VAT collectability.
  const QString sosp = hs("SOSPIVA").trimmed();
  if (sosp == QLatin1String("S")) metti(C(145), QStringLiteral("I.V.A. ad esigibilità differita."));
  if (sosp == QLatin1String("N")) metti(C(145), QStringLiteral("I.V.A. ad esigibilità immediata."));

  // 8. Withholding.
  if (hd("RITACC") != 0) {
    const QString descr = hs("DESCRIZIONERITENUTA");
    // A description shorter than three characters is put in brackets after a fixed text: "20"
    // becomes "RIT. D'ACCONTO (20)".
    metti(C(82), descr.size() < 3 ? QStringLiteral("RIT. D'ACCONTO (") + descr + u')' : descr);
    metti(C(83), Due(hd("RITACC")));
    if (hd("TOTALEALORDORITENUTA") != 0) {
      metti(C(148), QStringLiteral("TOTALE LORDO RIT. D'ACCONTO"));
      metti(C(149), Due(hd("TOTALEALORDORITENUTA")));
      metti(C(150), QStringLiteral("VOSTRO DARE"));
    }
  } else {
    // Clears the total written in step 5, which is printed only together with a withholding.
    metti(C(70), QString());
    metti(C(150), QStringLiteral("TOTALE DOCUMENTO"));
  }

  // 9.
  metti(C(130), hs("SEGUEF").trimmed() == QLatin1String("S") ? QStringLiteral("X")
                                                             : QStringLiteral(" "));

  // 10. The first six deadlines.
  {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (q.prepare(QStringLiteral("select DATA, IMPORTO from SCADENZE where RIFDOC = ? order by DATA"))) {
      q.bindValue(0, h("PROGRESSIVO").toLongLong());
      if (q.exec())
        for (int i = 0; i < 6 && q.next(); ++i) {
          // Date and amount alternate from C132: the first deadline fills C132 and C133, the sixth
          // C142 and C143. A seventh would land on C144, which already holds the taxable amount
          // plus transport.
          metti(C(132 + 2 * i), Testo(q.value(0)));
          metti(C(133 + 2 * i), QStringLiteral("EURO ") + Due(q.value(1).toDouble()));
        }
    }
  }

  // 11 to 21. The rows, gathered and appended to the buffer at once.
  if (!righeBuf->Open()) return;
  // A negative setting stands for two decimals; the others are limited to 0 to 5, so 7 prints as
  // 5.
  const int decimali = o.decimalidettaglio < 0 ? 2 : std::clamp(o.decimalidettaglio, 0, 5);
  const auto campo = [dett](const char* n) { return dett->FindField(QString::fromLatin1(n)); };
  // Positions are looked up once, not per row. A field the document does not have gets a negative
  // position, which the reader in the loop turns into an empty value.
  const int fRif = campo("RIFTESTA"), fProg = campo("PROGRESSIVO"), fNriga = campo("NRIGA"),
            fArt = campo("ARTICOLO"), fComp = campo("CODCOMPOSTO"),
            fAlt = campo("_CODALTERNATIVO"), fBreve = campo("_CODBREVE"),
            fAltSu = campo("_CODALTSUSTAMPA"), fUm = campo("UM"), fQta = campo("QTA"),
            fPrezzo = campo("PREZZO"), fSconti = campo("_SCONTI"), fNetto = campo("PREZZONETTO"),
            fCostoU = campo("COSTONETTOUNIT"), fTot = campo("TOTPARZ"), fCosto = campo("TOTCOSTO"),
            fIva = campo("CODIVAART"), fDescr = campo("DESCRIZIONE"),
            fGiac = campo("_GIACENZAARTICOLO"), fDescrAlt = campo("_DESCRALTERNATIVA"),
            fStampa = campo("STAMPALO"), fCalcola = campo("CALCOLALO"),
            fNascondi = campo("NASCONDIPREZZI"), fTipo = campo("TIPORIGA"),
            fConsegna = campo("DATACONSEGNA"), fLotto = campo("LOTTO"), fSerie = campo("NSERIE"),
            fScheda = campo("RIFSCHEDASCONTO"), fCancellato = campo("CANCELLATO");
  const MemTable& D = *righeBuf;
  const auto posto = [&D](const QString& n) { return D.FindField(n); };
  // Positions in the rows buffer, used unchecked below because DefinisciTStampaD declares each of
  // these names; a field removed there has to go here too. C5, C6, C15, C16 and C18 get no value
  // from this code.
  const int d0 = posto(C(0)), d1 = posto(C(1)), d2 = posto(C(2)), d3 = posto(C(3)),
            d4 = posto(C(4)), d7 = posto(C(7)), d8 = posto(C(8)), d9 = posto(C(9)),
            d10 = posto(C(10)), d11 = posto(C(11)), d11c = posto(QStringLiteral("C11C")),
            d12 = posto(C(12)), d12c = posto(QStringLiteral("C12C")), d13 = posto(C(13)),
            d14 = posto(C(14)), d17 = posto(C(17)), d19 = posto(C(19)), d20 = posto(C(20)),
            d21 = posto(C(21)), d22 = posto(C(22)), dScheda = posto(QStringLiteral("SCHEDASCONTO")),
            dBar = posto(QStringLiteral("CBARCODE"));
  Lettura ean(db, QStringLiteral("select CODICEEAN13 from ARTICOLI where PROGRESSIVO = ?"));
  // One EAN read per item, however many rows carry it; an empty answer is kept too and not asked
  // for again.
  QHash<qint64, QString> eanLetti;
  QVector<QVector<QVariant>> nuove;
  // Set inside the loop and subtracted from the taxable total after it: 150 with expenses of 8
  // gives 142 in C67NO_SP.
  double deduzione = 0;
  bool speseTrovate = false;
  const int n = dett->Active() ? dett->RecordCount() : 0;
  nuove.reserve(n);
  for (int r = 0; r < n; ++r) {
    const auto v = [dett, r](int f) { return f < 0 ? QVariant() : dett->ValoreRiga(r, f); };
    const auto s = [&v](int f) { return v(f).toString(); };
    // A row the merge flagged deleted is no longer part of the document.
    if (s(fCancellato).trimmed() == QLatin1String("S")) continue;
    const QString descrizione = s(fDescr);
    // Both words must occur, in capitals and in either order.
    const bool speseIncasso =
        descrizione.contains(QLatin1String("SPESE")) && descrizione.contains(QLatin1String("INCASSO"));
    // 12. Collection expenses at the foot: the last qualifying row wins.
    if (o.spese_a_piede && speseIncasso && v(fTot).toDouble() > 0) {
      T.SetValue(C(147), Due(v(fTot).toDouble()));
      // This runs before the row selection, so an expense row marked not to be printed still
      // reaches C147 and the deduction.
      deduzione = v(fTot).toDouble();
      speseTrovate = true;
    }
    // 14. Row selection.
    if (s(fStampa).trimmed() == QLatin1String("N")) continue;
    if (o.spese_a_piede && speseIncasso) continue;
    // Starts as empty values for the whole record; positions not assigned below stay empty.
    QVector<QVariant> riga(D.FieldCount());
    const qint64 articolo = v(fArt).toLongLong();
    riga[d0] = s(fRif);
    riga[d1] = s(fProg);
    riga[d2] = s(fNriga);
    riga[d3] = s(fArt);
    // 15. Printed code.
    QString codice;
    // Choice 3 prints nothing for item 0, and a choice outside 1 to 4 leaves the code empty.
    switch (o.tipocodici) {
      case 1: codice = s(fComp); break;
      case 2: codice = s(fAlt); break;
      case 3: codice = s(fArt) == QLatin1String("0") ? QString() : s(fArt); break;
      case 4: codice = s(fBreve); break;
      default: break;
    }
    // The row can ask for its alternative code, but only under choices 1, 2 and 4; choice 3 keeps
    // the item number.
    if (s(fAltSu).trimmed() == QLatin1String("S") &&
        (o.tipocodici == 1 || o.tipocodici == 2 || o.tipocodici == 4))
      codice = s(fAlt);
    riga[d4] = codice;
    // 16. Description and stock.
    QString descr = descrizione;
    // Rows without an item print no stock and keep their own description. With tipodescr 1 the
    // alternative description replaces it even when that is empty.
    if (articolo != 0) {
      riga[d17] = Due(v(fGiac).toDouble());
      if (o.tipodescr == 1) descr = s(fDescrAlt);
    }
    // 17. Quantities and prices, hidden unless the row prints them.
    riga[d7] = s(fUm);
    riga[d8] = NumeroONiente(v(fQta), 2);
    riga[d9] = NumeroONiente(v(fPrezzo), decimali);
    riga[d11] = NumeroONiente(v(fNetto), decimali);
    riga[d11c] = NumeroONiente(v(fCostoU), decimali);
    riga[d12] = NumeroONiente(v(fTot), 2);
    riga[d12c] = NumeroONiente(v(fCosto), decimali);
    riga[d10] = s(fSconti);
    riga[d13] = s(fIva);
    const bool conPrezzi = o.prezzi && s(fCalcola).trimmed() != QLatin1String("N") &&
                           s(fStampa).trimmed() != QLatin1String("N") &&
                           s(fNascondi).trimmed() != QLatin1String("S");
    // Hiding clears price, discounts, net price and VAT code. Unit and quantity stay, and the row
    // total C12 survives only on rows of type S.
    if (!conPrezzi) {
      riga[d9] = riga[d10] = riga[d11] = riga[d13] = QString();
      if (s(fTipo).trimmed() != QLatin1String("S")) riga[d12] = QString();
    }
    // 18. Delivery text.
    riga[d14] = TestoConsegna(v(fConsegna));
    // 19. Lot and serial number.
    const QString lotto = s(fLotto), serie = s(fSerie);
    riga[d20] = lotto;
    riga[d21] = serie;
    QString unito = lotto.trimmed().isEmpty() ? QString() : lotto;
    // Lot "A1" and serial "77" give "A1:77"; one alone is printed without the colon.
    if (!serie.trimmed().isEmpty()) unito = unito.isEmpty() ? serie : unito + u':' + serie;
    riga[d22] = unito;
    // The option only affects the description; C22 carries the joined text either way.
    if (o.nserie && !unito.isEmpty()) descr += u'\r' + unito;
    riga[d19] = descr;
    // 20. Discount sheet and EAN-13.
    riga[dScheda] = s(fScheda);
    QString barcode;
    if (articolo > 0) {
      auto trovato = eanLetti.find(articolo);
      if (trovato == eanLetti.end())
        trovato = eanLetti.insert(articolo, ean.Primo(articolo).toString());
      barcode = *trovato;
    }
    riga[dBar] = barcode;
    // 21. In barcode mode only rows whose item has a code.
    if (o.barcode && barcode.trimmed().isEmpty()) continue;
    nuove.push_back(std::move(riga));
  }
  if (!nuove.isEmpty() && !righeBuf->AggiungiRighe(nuove)) return;
  righeBuf->First();

  // 13. After the last row.
  metti(QStringLiteral("C67NO_SP"), Due(impo - (speseTrovate ? deduzione : 0)));
  metti(QStringLiteral("TOTMERCI"), o.prezzi ? Due(impo) : QString());
  metti(C(151), Due(hd("_TOTCOSTI")));
  T.SetValue(QStringLiteral("F"), Firma ? QVariant(*Firma) : QVariant());
  const qint64 liquidatore = h("LIQUIDATORE").toLongLong();
  if (liquidatore != 0) {
    Lettura liq(db, QStringLiteral("select RAGSOC from SOGGETTI where PROGRESSIVO = ?"));
    metti(QStringLiteral("CLIQ"), liq.Primo(liquidatore).toString());
  }
  // Saves what was written since Append, including C147 and C67NO_SP, which depend on the rows;
  // head fields therefore have to be set before this line.
  T.Post();
}

}  // namespace orv
