// Control of the in-memory file store: the bytes stay owned by the caller.
#pragma once

#include <cstdint>

void MemoryStoreClear();
void MemoryStoreAdd(const char* name, const std::uint8_t* bytes, std::int32_t size);
int MemoryStoreOpenCount();
