#pragma once

// The test program's operator new can be told to fail once: the next allocation through it, on any thread, throws
// std::bad_alloc as it would when memory runs out. Link tests/FailingAllocation.cpp into the test to use it.
void FailNextAllocation();
