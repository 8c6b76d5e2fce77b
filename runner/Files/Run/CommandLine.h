#pragma once
// The command line: its tokenizer, the parameter list that parameter_count and
// parameter_string read, and the option table. Options set g_Options (Options.h) and
// drive the subsystems that exist: the consoles, code execution, the collector, the
// sleep margin and the game file.

// A token holds at most this many bytes; longer tokens are cut to it (the rest of
// the token is read and dropped).
constexpr int COMMANDLINE_TOKEN_MAX = 4095;
// At most this many tokens are kept in the parameter list; later ones are still read.
constexpr int COMMANDLINE_MAX_PARAMETERS = 100;

// The parameter list of the parsed command line (the token buffer of the tokenizer
// is scratch and stays outside).
struct CommandLineState {
  char* parameters[COMMANDLINE_MAX_PARAMETERS] = {};  // copies, from the memory manager
  int parameterCount = 0;
  // The last "-game" came without a file name.
  bool gameOptionWithoutName = false;
  bool operator==(const CommandLineState&) const = default;
};
extern CommandLineState g_CommandLine;

// Reads the next token of text from pos into the token buffer and appends a copy to
// the parameter list. Returns the position after it; at the end of the text returns
// pos unchanged with an empty token and appends nothing. Characters below '!' separate
// tokens outside double quotes; a '"' toggles quoting and is not copied.
int CommandLine_NextToken(int pos, const char* text);
// The token the last call read.
const char* CommandLine_Token();

// Resets the flags the command line sets (code execution on, debug flags 0, debug
// mode off, extensions enabled, no input recording or playback, audio on, not in a
// window, no parameters) and applies every option of the text. The first token is
// the program path. A null text only resets.
void ParseCommandLine(const char* text);

// True when the last "-game" of the parsed command line came without a file name
// (it ended the line, or its value was empty): the runner tells the user so.
bool CommandLine_GameOptionWithoutName();

// The parameter list: the program path, every option and every option value.
int CommandLine_ParameterCount();
// Null outside 0 .. count - 1.
const char* CommandLine_Parameter(int index);

// Frees the parameter list and the option texts and puts every command-line setting
// back to its start value (program end, and tests).
void CommandLine_Free();
