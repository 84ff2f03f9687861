#include "lint/shadow.h"

#include <cstdio>
#include <string>

#include "base/linereader.h"
#include "base/platform.h"
#include "base/report.h"
#include "driver/driver.h"
#include "image/hexwriter.h"
#include "objects/ekran.h"
#include "resources/picture.h"
#include "source/projekt.h"

namespace {

// Follows the compiler's pass: the file it reads, the messages it records,
// the files and pictures it opens.
struct Follower : KompilObserwator {
  ShadowRun* run = nullptr;
  Plik reading = Plik::Projekt;
  std::string current;
  void czytam(Plik kind, const char* name) override {
    reading = kind;
    current = name;
  }
};

Follower* follower = nullptr;

// Every message is placed at the file being read: the screen forms carry the
// right line only while a screen is read, the parsers' messages about the
// project and controller files carry the last screen's.
void observe(bool error, RaportPlik, const char* msg) {
  std::string text = msg;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  const int line = follower->reading == KompilObserwator::Plik::Ekran ? KOMPIL_NrLiniPlikuEkranu
                                                                      : KOMPIL_NrLiniPliku + 1;
  follower->run->messages.push_back({error, follower->current, line, text});
}

void opened(const char* path) { follower->run->text_files.insert(path); }
void picture(const char* file) { follower->run->pictures.insert(file); }

}  // namespace

ShadowRun LINT_Shadow() {
  ShadowRun result;
  Follower f;
  f.run = &result;
  follower = &f;
  KOMPIL_ResetAll();
  std::FILE* null_sink = SYS_Nigdzie();
  CON_Sink = null_sink ? null_sink : stderr;
  RAPORT_Obserwator = observe;
  LINE_Obserwator = opened;
  OBRAZ_Obserwator = picture;
  // The emission pass, writing nothing; a rejected project file ends the
  // compiler's pass, while the checker reads on with the counts it got, so
  // that the other files are checked too.
  PrzebiegOpcje o;
  o.zapis = false;
  o.dalej = true;
  o.obserwator = &f;
  KOMPIL_Przebieg(1, o);
  result.image_bytes = PREKOMPIL_GlobalLicz;

  RAPORT_Obserwator = nullptr;
  LINE_Obserwator = nullptr;
  OBRAZ_Obserwator = nullptr;
  LINE_Zachowuj(false);
  CON_Sink = stdout;
  if (null_sink) std::fclose(null_sink);
  follower = nullptr;
  return result;
}
