// The extension query built-ins and the option getters offered to extension libraries.
// Unknown packages and options are no error: the queries answer undefined (0 for
// extension_exists).
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/RefString.h"
#include "Files/Extension/Extension.h"
#include "Files/Function/Function_MiscTable.h"

namespace {
// The package index named by the only argument; false after the message when the
// count is not one.
bool PackageArgument(int argc, RValue* args, const char* name, int* package) {
  if (argc != 1) {
    ReportRuntimeError("%s() - requires one argument to be passed in", name);
    return false;
  }
  *package = Extension_FindPackage(QXGetArgString(args, 0));
  return true;
}
}  // namespace

void F_ExtensionExists(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  int package = -1;
  if (!PackageArgument(argc, args, "extension_exists", &package)) return;
  RValue_SetReal(&result, package >= 0 ? 1 : 0);
}

void F_ExtensionGetVersion(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  int package = -1;
  if (PackageArgument(argc, args, "extension_get_version", &package)) Extension_GetVersion(package, &result);
}

void F_ExtensionGetOptions(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  int package = -1;
  if (PackageArgument(argc, args, "extension_get_options", &package)) Extension_GetOptions(package, &result);
}

void F_ExtensionGetOptionCount(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  int package = -1;
  if (PackageArgument(argc, args, "extension_get_option_count", &package)) Extension_GetOptionCount(package, &result);
}

void F_ExtensionGetOptionNames(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  int package = -1;
  if (PackageArgument(argc, args, "extension_get_option_names", &package)) Extension_GetOptionNames(package, &result);
}

void F_ExtensionGetOptionValue(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (argc != 2) {
    ReportRuntimeError("extension_get_option_value() - requires two arguments to be passed in");
    return;
  }
  const int package = Extension_FindPackage(QXGetArgString(args, 0));
  Extension_GetOptionValue(package, QXGetArgString(args, 1), &result);
}

// --- the getters extension libraries call ------------------------------------------------------

void Extension_OptionValueByName(RValue* result, const char* package, const char* option) {
  RValueHolder packageName, optionName;
  RValue_SetStringCopy(packageName.get(), package ? package : "");
  RValue_SetStringCopy(optionName.get(), option ? option : "");
  Extension_GetOptionValue(Extension_FindPackage(RefString_Text(packageName->pRefString)),
                           RefString_Text(optionName->pRefString), result);
}

double Extension_OptionRealByName(const char* package, const char* option) {
  RValueHolder value;
  Extension_OptionValueByName(value.get(), package, option);
  // A string option or a missing one has no number: 0.
  return RValue_IsNumber(*value.get()) ? value->val : 0.0;
}

const char* Extension_OptionStringByName(const char* package, const char* option) {
  RValueHolder value;
  Extension_OptionValueByName(value.get(), package, option);
  if ((value->kind & KIND_MASK) == VALUE_UNDEFINED) return "";
  // The text lives in the scratch pool until the end of the frame.
  return StringPool_Dup(QXGetArgString(value.get(), 0));
}
