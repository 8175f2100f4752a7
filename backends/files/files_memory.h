// Control of the in-memory file store: the bytes stay owned by the caller.
#pragma once

#include <cstdint>

void MemoryStoreClear();
void MemoryStoreAdd(const char* name, const std::uint8_t* bytes, std::int32_t size);
int MemoryStoreOpenCount();

// Fails the nth file operation from now on (1: the next one) with error, whatever the file and
// the kind of operation; nth 0 fails none.
void MemoryStoreFailOperation(int nth, int error);
// The file operations asked for since the last MemoryStoreFailOperation.
int MemoryStoreOperations();
