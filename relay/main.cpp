// The relay's entry point; the OCR program's path is fixed at build time.
#include "relay/startup.h"

#ifndef RELAY_TESSERACT_CMD
#ifdef _WIN32
#define RELAY_TESSERACT_CMD "C:\\Program Files\\Tesseract-OCR\\tesseract.exe"
#else
#define RELAY_TESSERACT_CMD "/usr/bin/tesseract"
#endif
#endif

int main() {
    return relay::run_program(RELAY_TESSERACT_CMD);
}
