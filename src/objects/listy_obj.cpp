#include "objects/listy_obj.h"

#include "base/report.h"
#include "source/options.h"

MyListBMPRec MyListBMP;
MyListICONRec MyListICON;
MyListTXTRec MyListTXT;
MyDynListBMPRec MyDynListBMP;
MyListALERTRec MyListALERT;
MyBoxALERTRec MyBoxALERT;

namespace {

constexpr std::uint8_t kAkcjaEdit = 'd';  // the code GetAkcja gives "edit"

// BLINK=: 0 or 1; anything else, taken unsigned, becomes 0 with a warning.
int blink(Obiekt& o, char* line, const Param& p) {
  GetVar16(line, p.key, &o.liczba);
  if (static_cast<std::uint16_t>(o.liczba) > 1) {
    ++KOMPIL_Warning;
    RAPORT_Warning("%s - niepoprawna wartosc BLINK=0 lub 1\n", KOMPIL_ObiektName);
    o.liczba = 0;
  }
  SCHEME_Zapisz(o, p, o.liczba);
  return 1;
}

int akcja(Obiekt& o, char* line, const Param& p) {
  return GetAkcja(line, p.key, static_cast<std::uint8_t*>(o.pole(p)));
}

// List lines: the reader fills the object's list header number `arg`; the
// end of the block copies it into the record. Pictures take the object's
// own W and H.
int lista_bmp(Obiekt& o, char* line, const Param& p) { return GetListBMP(line, p.key, &o.listy[p.arg], o.w, o.h); }
int lista_icon(Obiekt& o, char* line, const Param& p) { return GetListICON(line, p.key, &o.listy[p.arg], o.w, o.h); }
// An editable text list holds at most 7 entries; AKCJA= came before.
int lista_txt(Obiekt& o, char* line, const Param& p) {
  const std::uint8_t maximum = MyListTXT.akcja == kAkcjaEdit ? LISTA_TXT_EDIT_MAX : LISTA_MAX;
  return GetListTXT(line, p.key, &o.listy[p.arg], maximum);
}
// The conditional lists reject the object when an entry is refused.
int lista_alert(Obiekt& o, char* line, const Param& p) {
  return GetListALERT(line, p.key, &o.listy[p.arg], LISTA_MAX);
}
int lista_dyn(Obiekt& o, char* line, const Param& p) {
  return GetDynListBMP(line, p.key, &o.listy[p.arg], LISTA_DYN_MAX, o.w, o.h);
}

const Obsluga kBlink = {blink, 1, 1, false, Regula::Mruganie};
const Obsluga kAkcja = {akcja, 1, 1, false, Regula::Akcja};
const Obsluga kListaBMP = {lista_bmp, 2, sizeof(LCDKIT_INFO_LIST), false, Regula::ListaBMP};
const Obsluga kListaICON = {lista_icon, 2, sizeof(LCDKIT_INFO_LIST), false, Regula::ListaICON};
const Obsluga kListaTXT = {lista_txt, 2, sizeof(LCDKIT_INFO_LIST), false, Regula::ListaTXT};
const Obsluga kListaALERT = {lista_alert, 2, sizeof(LCDKIT_INFO_LIST), false, Regula::ListaALERT};
const Obsluga kListaDYN = {lista_dyn, 2, sizeof(LCDKIT_INFO_LIST), false, Regula::ListaDYN};

// End of the block: the list fields come from this object's headers, zeros
// when a list line was not read or its reader emitted nothing.
template <class Rec>
void licznik_i_adres(Obiekt& o) {
  Rec& r = *reinterpret_cast<Rec*>(o.rekord);
  r.liczba = o.listy[0].liczba;
  r.adres = o.listy[0].adres;
}

template <class Rec>
void caly_naglowek(Obiekt& o) {
  reinterpret_cast<Rec*>(o.rekord)->lista = o.listy[0];
}

// The two text lists are shown side by side: both take the smaller count.
void koniec_txt(Obiekt& o) {
  const std::uint16_t lista = o.listy[0].liczba, edit = o.listy[1].liczba;
  if (lista != edit) {
    o.listy[0].liczba = o.listy[1].liczba = lista < edit ? lista : edit;
    ++KOMPIL_Warning;
    RAPORT_Warning("%s - niezgodne rozmiary list LIST i LISTA_EDIT\n", KOMPIL_ObiektName);
  }
  MyListTXT.liczba = o.listy[0].liczba;
  MyListTXT.adres = o.listy[0].adres;
  MyListTXT.adres_edit = o.listy[1].adres;
}

template <const Obsluga* Lista>
struct ObrazyParams {
  static constexpr Param kParams[] = {
      {"X=", &PAR_X, FIELD(MyListBMPRec, x), 0},
      {"Y=", &PAR_Y, FIELD(MyListBMPRec, y), 0},
      {"W=", &PAR_W, FIELD(MyListBMPRec, w), 0},
      {"H=", &PAR_H, FIELD(MyListBMPRec, h), 0},
      {"ROWNAJ=", &PAR_Rownaj, FIELD(MyListBMPRec, rownaj), 0},
      {"BLINK=", &kBlink, FIELD(MyListBMPRec, blink), 0},
      {"AKCJA=", &kAkcja, FIELD(MyListBMPRec, akcja), 0},
      {"LISTA=", Lista, FIELD(MyListBMPRec, liczba), 0},
      {"STER=", &PAR_Ster, FIELD(MyListBMPRec, ster), 0},
      {"ADR=", &PAR_Adres, FIELD(MyListBMPRec, adr), 0},
      {"ENABLE=", &PAR_Enable, FIELD(MyListBMPRec, warunek), 0},
  };
};

const Param kTxtParams[] = {
    {"NAZWA=", &PAR_Tekst, FIELD(MyListTXTRec, nazwa), 16},
    {"X=", &PAR_X, FIELD(MyListTXTRec, x), 0},
    {"Y=", &PAR_Y, FIELD(MyListTXTRec, y), 0},
    {"ROWNAJ=", &PAR_Rownaj, FIELD(MyListTXTRec, rownaj), 0},
    {"FONT=", &PAR_Font, FIELD(MyListTXTRec, font), 0},
    {"KOLOR=", &PAR_Kolor, FIELD(MyListTXTRec, kolor), 0},
    {"AKCJA=", &kAkcja, FIELD(MyListTXTRec, akcja), 0},
    {"LISTA=", &kListaTXT, FIELD(MyListTXTRec, liczba), 0},
    {"LISTA_EDIT=", &kListaTXT, FIELD(MyListTXTRec, adres_edit), 1},
    {"STER=", &PAR_Ster, FIELD(MyListTXTRec, ster), 0},
    {"ADR=", &PAR_Adres, FIELD(MyListTXTRec, adr), 0},
    {"ENABLE=", &PAR_Enable, FIELD(MyListTXTRec, warunek), 0},
};

const Param kDynParams[] = {
    {"X=", &PAR_X, FIELD(MyDynListBMPRec, x), 0},
    {"Y=", &PAR_Y, FIELD(MyDynListBMPRec, y), 0},
    {"W=", &PAR_W, FIELD(MyDynListBMPRec, w), 0},
    {"H=", &PAR_H, FIELD(MyDynListBMPRec, h), 0},
    {"ROWNAJ=", &PAR_Rownaj, FIELD(MyDynListBMPRec, rownaj), 0},
    {"LISTA=", &kListaDYN, FIELD(MyDynListBMPRec, liczba), 0},
    {"STER=", &PAR_Ster, FIELD(MyDynListBMPRec, ster), 0},
    {"ENABLE=", &PAR_Enable, FIELD(MyDynListBMPRec, warunek), 0},
};

const Param kAlertParams[] = {
    {"X=", &PAR_X, FIELD(MyListALERTRec, x), 0},
    {"Y=", &PAR_Y, FIELD(MyListALERTRec, y), 0},
    {"ROWNAJ=", &PAR_Rownaj, FIELD(MyListALERTRec, rownaj), 0},
    {"FONT=", &PAR_Font, FIELD(MyListALERTRec, font), 0},
    {"KOLOR=", &PAR_Kolor, FIELD(MyListALERTRec, kolor), 0},
    {"BLINK=", &kBlink, FIELD(MyListALERTRec, blink), 0},
    {"LISTA=", &kListaALERT, FIELD(MyListALERTRec, lista), 0},
};

const Param kBoxParams[] = {
    {"KOLOR=", &PAR_Kolor, FIELD(MyBoxALERTRec, kolor), 0},
    {"LISTA=", &kListaALERT, FIELD(MyBoxALERTRec, lista), 0},
};

}  // namespace

const ObiektDef LISTBMP_DEF = SCHEME_Def(MyListBMP, ObrazyParams<&kListaBMP>::kParams, 10,
                                         offsetof(MyListBMPRec, warunek), true, nullptr,
                                         licznik_i_adres<MyListBMPRec>);
const ObiektDef LISTICON_DEF = SCHEME_Def(MyListICON, ObrazyParams<&kListaICON>::kParams, 10,
                                          offsetof(MyListICONRec, warunek), true, nullptr,
                                          licznik_i_adres<MyListICONRec>);
const ObiektDef LISTTXT_DEF = SCHEME_Def(MyListTXT, kTxtParams, 11, offsetof(MyListTXTRec, warunek), false,
                                         nullptr, koniec_txt);
const ObiektDef DYNLISTBMP_DEF = SCHEME_Def(MyDynListBMP, kDynParams, 7, offsetof(MyDynListBMPRec, warunek), true,
                                            nullptr, licznik_i_adres<MyDynListBMPRec>);
// The LISTA= line of the alert list and the alert box may be left out: the
// object then shows an empty list.
const ObiektDef LISTALERT_DEF = SCHEME_Def(MyListALERT, kAlertParams, 6, -1, false, nullptr,
                                           caly_naglowek<MyListALERTRec>);
const ObiektDef BOXALERT_DEF = SCHEME_Def(MyBoxALERT, kBoxParams, 1, -1, false, nullptr,
                                          caly_naglowek<MyBoxALERTRec>);
