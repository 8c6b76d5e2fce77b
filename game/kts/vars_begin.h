// Included before a folder's vars.def (no include guard: once per use). Declares the
// variables it lists, or defines them where KTS_DEFINE_VARIABLES is set (the folder's
// vars.cpp). Inside namespace kts; globals go into kts::global.
//   KTS_VAR(name)     a variable of self or of another target (InstVar)
//   KTS_GLOBAL(name)  a global variable (GlobalVar)
// The _NAMED forms take the game's name as text, for names C++ reserves.
#ifdef KTS_DEFINE_VARIABLES
#define KTS_VAR_NAMED(cname, text) ::kts::InstVar cname(text);
#define KTS_GLOBAL_NAMED(cname, text) \
  namespace global {                  \
  ::kts::GlobalVar cname(text);       \
  }
#else
#define KTS_VAR_NAMED(cname, text) extern ::kts::InstVar cname;
#define KTS_GLOBAL_NAMED(cname, text) \
  namespace global {                  \
  extern ::kts::GlobalVar cname;      \
  }
#endif
#define KTS_VAR(name) KTS_VAR_NAMED(name, #name)
#define KTS_GLOBAL(name) KTS_GLOBAL_NAMED(name, #name)
