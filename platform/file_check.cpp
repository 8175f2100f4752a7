// Apart from the file layer, so that a program using files alone needs no program ending.
#include "platform/files.h"
#include "platform/program.h"

void CheckFile(int error, const GameFile& file, const char* operation, ErrorSite site) {
    if (error != 0) FatalError(error, site, FileErrorDetail(file, operation, error));
}
