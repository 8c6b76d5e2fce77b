#pragma once
// The operating-system group's built-ins that leave the program or transform text:
// opening web addresses, MD5 and SHA-1 digests of texts and files, Base64, and the
// machine's identifier.
#include "Files/Code/RValue.h"

class QXObjectBase;

// Opens a web address (http, https or mailto only) in the user's browser; 0 on success,
// 1 on failure with an "OpenURL: " line on the console. Nothing is launched in a
// headless run.
int OpenURL(const char* url);
// This application's identifier of the machine (never the raw system id).
const char* GetMachineGUID();

// Registers the group's URL, digest and Base64 built-ins in their table order (the
// "Vantreo.." step of the built-in registration).
void OS_RegisterFunctions();

void F_UrlOpen(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_UrlOpenExt(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_UrlGetDomain(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_Base64Encode(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_Base64Decode(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_Md5StringUnicode(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_Md5StringUtf8(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_Md5File(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_Sha1StringUnicode(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_Sha1StringUtf8(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_Sha1File(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
