#pragma once
// The letter merged for subjects: a template "_template_*.rtf" of the program folder chosen in
// the choice dialog, one section per row of the table, written on the Desktop as a new
// "Comunicazione" file and opened. Shared by the card's address page and the list.
#include <QString>

namespace orv {

class DataSet;
class TDM_RK;

// The file written, empty when nothing was chosen, the name was taken or the merge failed
// (the reason then shown).
QString LetteraSoggetti(TDM_RK& dm, const DataSet& soggetti);

}  // namespace orv
