// Maddox, the console printer register: registers every newly connected printer of the model in
// one step (the registration units' pass) and reports through its exit code how many it
// registered, -1 when the registration failed. Reads no arguments, writes nothing to the console.
#pragma once

// The exit code of one run: -1 on failure, else the number of printers registered (or, when none
// was new, the number of EX queues made).
int RunConsoleRegister();
