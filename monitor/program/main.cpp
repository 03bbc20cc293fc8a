#include "monitor/program.h"

#include <string>

// The command line without the program's name, its words joined by blanks as the system gave it.
int main(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    return tillet::TilletMain(commandLine);
}
