#pragma once
// The registration table of the maths group, in its fixed order: name, implementation
// and declared argument count (-1: any number; nothing checks the count). Four names
// share an implementation with the name before them (array_length_1d, randomise,
// dot_product_normalized, dot_product_3d_normalized). A few counts are lower than
// the arguments read: angle_difference, array_get_2D and the array_set_2D forms.
#include "Files/Code/CallFrame.h"

#define KW_MATHS_BUILTINS(X) \
  X("is_bool", F_IsBool, 1) \
  X("is_real", F_IsReal, 1) \
  X("is_numeric", F_IsNumeric, 1) \
  X("is_string", F_IsString, 1) \
  X("is_array", F_IsArray, 1) \
  X("is_undefined", F_IsUndefined, 1) \
  X("is_int32", F_IsInt32, 1) \
  X("is_int64", F_IsInt64, 1) \
  X("is_ptr", F_IsPtr, 1) \
  X("is_struct", F_IsStruct, 1) \
  X("is_callable", F_IsCallable, 1) \
  X("qxAsm", F_QxAsm, 1) \
  X("method", F_Method, 2) \
  X("method_get_index", F_MethodGetIndex, 1) \
  X("method_get_self", F_MethodGetSelf, 1) \
  X("method_call", F_MethodCall, -1) \
  X("is_method", F_IsMethod, 1) \
  X("is_nan", F_IsNan, 1) \
  X("is_infinity", F_IsInfinity, 1) \
  X("typeof", F_Typeof, 1) \
  X("instanceof", F_Instanceof, 1) \
  X("is_instanceof", F_IsInstanceof, 2) \
  X("array_length", F_ArrayLength, 1) \
  X("array_length_1d", F_ArrayLength, 1) \
  X("array_length_2d", F_ArrayLength2d, 2) \
  X("array_height_2d", F_ArrayHeight2d, 1) \
  X("array_get", F_ArrayGet, 2) \
  X("array_set", F_ArraySet, 3) \
  X("array_set_pre", F_ArraySetPre, 3) \
  X("array_set_post", F_ArraySetPost, 3) \
  X("array_get_2D", F_ArrayGet2D, 2) \
  X("array_set_2D", F_ArraySet2D, 3) \
  X("array_set_2D_pre", F_ArraySet2DPre, 3) \
  X("array_set_2D_post", F_ArraySet2DPost, 3) \
  X("array_equals", F_ArrayEquals, 2) \
  X("array_create", F_ArrayCreate, -1) \
  X("array_copy", F_ArrayCopy, 5) \
  X("array_resize", F_ArrayResize, 2) \
  X("array_push", F_ArrayPush, -1) \
  X("array_pop", F_ArrayPop, 1) \
  X("array_shift", F_ArrayShift, 1) \
  X("array_insert", F_ArrayInsert, -1) \
  X("array_delete", F_ArrayDelete, 3) \
  X("array_sort", F_ArraySort, 2) \
  X("array_shuffle", F_ArrayShuffle, -1) \
  X("array_shuffle_ext", F_ArrayShuffleExt, -1) \
  X("array_first", F_ArrayFirst, 1) \
  X("array_last", F_ArrayLast, 1) \
  X("array_create_ext", F_ArrayCreateExt, 2) \
  X("array_find_index", F_ArrayFindIndex, -1) \
  X("array_get_index", F_ArrayGetIndex, -1) \
  X("array_contains", F_ArrayContains, -1) \
  X("array_contains_ext", F_ArrayContainsExt, -1) \
  X("array_any", F_ArrayAny, -1) \
  X("array_all", F_ArrayAll, -1) \
  X("array_foreach", F_ArrayForeach, -1) \
  X("array_reduce", F_ArrayReduce, -1) \
  X("array_filter", F_ArrayFilter, -1) \
  X("array_filter_ext", F_ArrayFilterExt, -1) \
  X("array_map", F_ArrayMap, -1) \
  X("array_map_ext", F_ArrayMapExt, -1) \
  X("array_copy_while", F_ArrayCopyWhile, -1) \
  X("array_unique", F_ArrayUnique, -1) \
  X("array_unique_ext", F_ArrayUniqueExt, -1) \
  X("array_reverse", F_ArrayReverse, -1) \
  X("array_reverse_ext", F_ArrayReverseExt, -1) \
  X("array_concat", F_ArrayConcat, -1) \
  X("array_union", F_ArrayUnion, -1) \
  X("array_intersection", F_ArrayIntersection, -1) \
  X("@@array_set_owner@@", F_ArraySetOwner, 1) \
  X("random", F_Random, 1) \
  X("random_range", F_RandomRange, 2) \
  X("irandom", F_Irandom, 1) \
  X("irandom_range", F_IrandomRange, 2) \
  X("random_set_seed", F_RandomSetSeed, 1) \
  X("random_get_seed", F_RandomGetSeed, 0) \
  X("randomize", F_Randomize, 0) \
  X("randomise", F_Randomize, 0) \
  X("abs", F_Abs, 1) \
  X("round", F_Round, 1) \
  X("floor", F_Floor, 1) \
  X("ceil", F_Ceil, 1) \
  X("sign", F_Sign, 1) \
  X("frac", F_Frac, 1) \
  X("sqrt", F_Sqrt, 1) \
  X("sqr", F_Sqr, 1) \
  X("exp", F_Exp, 1) \
  X("ln", F_Ln, 1) \
  X("log2", F_Log2, 1) \
  X("log10", F_Log10, 1) \
  X("sin", F_Sin, 1) \
  X("cos", F_Cos, 1) \
  X("tan", F_Tan, 1) \
  X("arcsin", F_Arcsin, 1) \
  X("arccos", F_Arccos, 1) \
  X("arctan", F_Arctan, 1) \
  X("arctan2", F_Arctan2, 2) \
  X("dsin", F_Dsin, 1) \
  X("dcos", F_Dcos, 1) \
  X("dtan", F_Dtan, 1) \
  X("darcsin", F_Darcsin, 1) \
  X("darccos", F_Darccos, 1) \
  X("darctan", F_Darctan, 1) \
  X("darctan2", F_Darctan2, 2) \
  X("degtorad", F_Degtorad, 1) \
  X("radtodeg", F_Radtodeg, 1) \
  X("power", F_Power, 2) \
  X("logn", F_Logn, 2) \
  X("min", F_Min, -1) \
  X("max", F_Max, -1) \
  X("mean", F_Mean, -1) \
  X("median", F_Median, -1) \
  X("choose", F_Choose, -1) \
  X("clamp", F_Clamp, 3) \
  X("lerp", F_Lerp, 3) \
  X("real", F_Real, 1) \
  X("bool", F_Bool, 1) \
  X("string", F_String, -1) \
  X("int64", F_Int64, 1) \
  X("ptr", F_Ptr, 1) \
  X("string_format", F_StringFormat, 3) \
  X("chr", F_Chr, 1) \
  X("ansi_char", F_AnsiChar, 1) \
  X("ord", F_Ord, 1) \
  X("string_length", F_StringLength, 1) \
  X("string_pos", F_StringPos, 2) \
  X("string_pos_ext", F_StringPosExt, 3) \
  X("string_last_pos", F_StringLastPos, 2) \
  X("string_last_pos_ext", F_StringLastPosExt, 3) \
  X("string_copy", F_StringCopy, 3) \
  X("string_char_at", F_StringCharAt, 2) \
  X("string_ord_at", F_StringOrdAt, 2) \
  X("string_byte_length", F_StringByteLength, 1) \
  X("string_byte_at", F_StringByteAt, 2) \
  X("string_set_byte_at", F_StringSetByteAt, 3) \
  X("string_delete", F_StringDelete, 3) \
  X("string_insert", F_StringInsert, 3) \
  X("string_lower", F_StringLower, 1) \
  X("string_upper", F_StringUpper, 1) \
  X("string_repeat", F_StringRepeat, 2) \
  X("string_letters", F_StringLetters, 1) \
  X("string_digits", F_StringDigits, 1) \
  X("string_lettersdigits", F_StringLettersdigits, 1) \
  X("string_replace", F_StringReplace, 3) \
  X("string_replace_all", F_StringReplaceAll, 3) \
  X("string_count", F_StringCount, 2) \
  X("string_hash_to_newline", F_StringHashToNewline, 1) \
  X("string_ext", F_StringExt, 2) \
  X("string_trim_start", F_StringTrimStart, 1) \
  X("string_trim_end", F_StringTrimEnd, 1) \
  X("string_trim", F_StringTrim, 1) \
  X("string_starts_with", F_StringStartsWith, 2) \
  X("string_ends_with", F_StringEndsWith, 2) \
  X("string_split", F_StringSplit, -1) \
  X("string_split_ext", F_StringSplitExt, -1) \
  X("string_join", F_StringJoin, -1) \
  X("string_join_ext", F_StringJoinExt, -1) \
  X("string_concat", F_StringConcat, -1) \
  X("string_concat_ext", F_StringConcatExt, -1) \
  X("string_foreach", F_StringForeach, -1) \
  X("point_distance", F_PointDistance, 4) \
  X("point_direction", F_PointDirection, 4) \
  X("lengthdir_x", F_LengthdirX, 2) \
  X("lengthdir_y", F_LengthdirY, 2) \
  X("point_distance_3d", F_PointDistance3d, 6) \
  X("dot_product", F_DotProduct, 4) \
  X("dot_product_normalised", F_DotProductNormalised, 4) \
  X("dot_product_normalized", F_DotProductNormalised, 4) \
  X("dot_product_3d", F_DotProduct3d, 6) \
  X("dot_product_3d_normalised", F_DotProduct3dNormalised, 6) \
  X("dot_product_3d_normalized", F_DotProduct3dNormalised, 6) \
  X("math_set_epsilon", F_MathSetEpsilon, 1) \
  X("math_get_epsilon", F_MathGetEpsilon, 0) \
  X("angle_difference", F_AngleDifference, 1) \
  X("weak_ref_create", F_WeakRefCreate, 1) \
  X("weak_ref_alive", F_WeakRefAlive, 1) \
  X("weak_ref_any_alive", F_WeakRefAnyAlive, -1)

constexpr int MATHS_BUILTIN_COUNT = 177;

// The implementations, in the built-in function shape.
#define KW_MATHS_DECLARE(fn) \
  void fn(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
KW_MATHS_DECLARE(F_Abs)
KW_MATHS_DECLARE(F_AngleDifference)
KW_MATHS_DECLARE(F_AnsiChar)
KW_MATHS_DECLARE(F_Arccos)
KW_MATHS_DECLARE(F_Arcsin)
KW_MATHS_DECLARE(F_Arctan)
KW_MATHS_DECLARE(F_Arctan2)
KW_MATHS_DECLARE(F_ArrayAll)
KW_MATHS_DECLARE(F_ArrayAny)
KW_MATHS_DECLARE(F_ArrayConcat)
KW_MATHS_DECLARE(F_ArrayContains)
KW_MATHS_DECLARE(F_ArrayContainsExt)
KW_MATHS_DECLARE(F_ArrayCopy)
KW_MATHS_DECLARE(F_ArrayCopyWhile)
KW_MATHS_DECLARE(F_ArrayCreate)
KW_MATHS_DECLARE(F_ArrayCreateExt)
KW_MATHS_DECLARE(F_ArrayDelete)
KW_MATHS_DECLARE(F_ArrayEquals)
KW_MATHS_DECLARE(F_ArrayFilter)
KW_MATHS_DECLARE(F_ArrayFilterExt)
KW_MATHS_DECLARE(F_ArrayFindIndex)
KW_MATHS_DECLARE(F_ArrayFirst)
KW_MATHS_DECLARE(F_ArrayForeach)
KW_MATHS_DECLARE(F_ArrayGet)
KW_MATHS_DECLARE(F_ArrayGet2D)
KW_MATHS_DECLARE(F_ArrayGetIndex)
KW_MATHS_DECLARE(F_ArrayHeight2d)
KW_MATHS_DECLARE(F_ArrayInsert)
KW_MATHS_DECLARE(F_ArrayIntersection)
KW_MATHS_DECLARE(F_ArrayLast)
KW_MATHS_DECLARE(F_ArrayLength)
KW_MATHS_DECLARE(F_ArrayLength2d)
KW_MATHS_DECLARE(F_ArrayMap)
KW_MATHS_DECLARE(F_ArrayMapExt)
KW_MATHS_DECLARE(F_ArrayPop)
KW_MATHS_DECLARE(F_ArrayPush)
KW_MATHS_DECLARE(F_ArrayReduce)
KW_MATHS_DECLARE(F_ArrayResize)
KW_MATHS_DECLARE(F_ArrayReverse)
KW_MATHS_DECLARE(F_ArrayReverseExt)
KW_MATHS_DECLARE(F_ArraySet)
KW_MATHS_DECLARE(F_ArraySet2D)
KW_MATHS_DECLARE(F_ArraySet2DPost)
KW_MATHS_DECLARE(F_ArraySet2DPre)
KW_MATHS_DECLARE(F_ArraySetOwner)
KW_MATHS_DECLARE(F_ArraySetPost)
KW_MATHS_DECLARE(F_ArraySetPre)
KW_MATHS_DECLARE(F_ArrayShift)
KW_MATHS_DECLARE(F_ArrayShuffle)
KW_MATHS_DECLARE(F_ArrayShuffleExt)
KW_MATHS_DECLARE(F_ArraySort)
KW_MATHS_DECLARE(F_ArrayUnion)
KW_MATHS_DECLARE(F_ArrayUnique)
KW_MATHS_DECLARE(F_ArrayUniqueExt)
KW_MATHS_DECLARE(F_Bool)
KW_MATHS_DECLARE(F_Ceil)
KW_MATHS_DECLARE(F_Choose)
KW_MATHS_DECLARE(F_Chr)
KW_MATHS_DECLARE(F_Clamp)
KW_MATHS_DECLARE(F_Cos)
KW_MATHS_DECLARE(F_Darccos)
KW_MATHS_DECLARE(F_Darcsin)
KW_MATHS_DECLARE(F_Darctan)
KW_MATHS_DECLARE(F_Darctan2)
KW_MATHS_DECLARE(F_Dcos)
KW_MATHS_DECLARE(F_Degtorad)
KW_MATHS_DECLARE(F_DotProduct)
KW_MATHS_DECLARE(F_DotProduct3d)
KW_MATHS_DECLARE(F_DotProduct3dNormalised)
KW_MATHS_DECLARE(F_DotProductNormalised)
KW_MATHS_DECLARE(F_Dsin)
KW_MATHS_DECLARE(F_Dtan)
KW_MATHS_DECLARE(F_Exp)
KW_MATHS_DECLARE(F_Floor)
KW_MATHS_DECLARE(F_Frac)
KW_MATHS_DECLARE(F_Instanceof)
KW_MATHS_DECLARE(F_Int64)
KW_MATHS_DECLARE(F_Irandom)
KW_MATHS_DECLARE(F_IrandomRange)
KW_MATHS_DECLARE(F_IsArray)
KW_MATHS_DECLARE(F_IsBool)
KW_MATHS_DECLARE(F_IsCallable)
KW_MATHS_DECLARE(F_IsInfinity)
KW_MATHS_DECLARE(F_IsInstanceof)
KW_MATHS_DECLARE(F_IsInt32)
KW_MATHS_DECLARE(F_IsInt64)
KW_MATHS_DECLARE(F_IsMethod)
KW_MATHS_DECLARE(F_IsNan)
KW_MATHS_DECLARE(F_IsNumeric)
KW_MATHS_DECLARE(F_IsPtr)
KW_MATHS_DECLARE(F_IsReal)
KW_MATHS_DECLARE(F_IsString)
KW_MATHS_DECLARE(F_IsStruct)
KW_MATHS_DECLARE(F_IsUndefined)
KW_MATHS_DECLARE(F_LengthdirX)
KW_MATHS_DECLARE(F_LengthdirY)
KW_MATHS_DECLARE(F_Lerp)
KW_MATHS_DECLARE(F_Ln)
KW_MATHS_DECLARE(F_Log10)
KW_MATHS_DECLARE(F_Log2)
KW_MATHS_DECLARE(F_Logn)
KW_MATHS_DECLARE(F_MathGetEpsilon)
KW_MATHS_DECLARE(F_MathSetEpsilon)
KW_MATHS_DECLARE(F_Max)
KW_MATHS_DECLARE(F_Mean)
KW_MATHS_DECLARE(F_Median)
KW_MATHS_DECLARE(F_Method)
KW_MATHS_DECLARE(F_MethodCall)
KW_MATHS_DECLARE(F_MethodGetIndex)
KW_MATHS_DECLARE(F_MethodGetSelf)
KW_MATHS_DECLARE(F_Min)
KW_MATHS_DECLARE(F_Ord)
KW_MATHS_DECLARE(F_PointDirection)
KW_MATHS_DECLARE(F_PointDistance)
KW_MATHS_DECLARE(F_PointDistance3d)
KW_MATHS_DECLARE(F_Power)
KW_MATHS_DECLARE(F_Ptr)
KW_MATHS_DECLARE(F_QxAsm)
KW_MATHS_DECLARE(F_Radtodeg)
KW_MATHS_DECLARE(F_Random)
KW_MATHS_DECLARE(F_RandomGetSeed)
KW_MATHS_DECLARE(F_RandomRange)
KW_MATHS_DECLARE(F_RandomSetSeed)
KW_MATHS_DECLARE(F_Randomize)
KW_MATHS_DECLARE(F_Real)
KW_MATHS_DECLARE(F_Round)
KW_MATHS_DECLARE(F_Sign)
KW_MATHS_DECLARE(F_Sin)
KW_MATHS_DECLARE(F_Sqr)
KW_MATHS_DECLARE(F_Sqrt)
KW_MATHS_DECLARE(F_String)
KW_MATHS_DECLARE(F_StringByteAt)
KW_MATHS_DECLARE(F_StringByteLength)
KW_MATHS_DECLARE(F_StringCharAt)
KW_MATHS_DECLARE(F_StringConcat)
KW_MATHS_DECLARE(F_StringConcatExt)
KW_MATHS_DECLARE(F_StringCopy)
KW_MATHS_DECLARE(F_StringCount)
KW_MATHS_DECLARE(F_StringDelete)
KW_MATHS_DECLARE(F_StringDigits)
KW_MATHS_DECLARE(F_StringEndsWith)
KW_MATHS_DECLARE(F_StringExt)
KW_MATHS_DECLARE(F_StringForeach)
KW_MATHS_DECLARE(F_StringFormat)
KW_MATHS_DECLARE(F_StringHashToNewline)
KW_MATHS_DECLARE(F_StringInsert)
KW_MATHS_DECLARE(F_StringJoin)
KW_MATHS_DECLARE(F_StringJoinExt)
KW_MATHS_DECLARE(F_StringLastPos)
KW_MATHS_DECLARE(F_StringLastPosExt)
KW_MATHS_DECLARE(F_StringLength)
KW_MATHS_DECLARE(F_StringLetters)
KW_MATHS_DECLARE(F_StringLettersdigits)
KW_MATHS_DECLARE(F_StringLower)
KW_MATHS_DECLARE(F_StringOrdAt)
KW_MATHS_DECLARE(F_StringPos)
KW_MATHS_DECLARE(F_StringPosExt)
KW_MATHS_DECLARE(F_StringRepeat)
KW_MATHS_DECLARE(F_StringReplace)
KW_MATHS_DECLARE(F_StringReplaceAll)
KW_MATHS_DECLARE(F_StringSetByteAt)
KW_MATHS_DECLARE(F_StringSplit)
KW_MATHS_DECLARE(F_StringSplitExt)
KW_MATHS_DECLARE(F_StringStartsWith)
KW_MATHS_DECLARE(F_StringTrim)
KW_MATHS_DECLARE(F_StringTrimEnd)
KW_MATHS_DECLARE(F_StringTrimStart)
KW_MATHS_DECLARE(F_StringUpper)
KW_MATHS_DECLARE(F_Tan)
KW_MATHS_DECLARE(F_Typeof)
KW_MATHS_DECLARE(F_WeakRefAlive)
KW_MATHS_DECLARE(F_WeakRefAnyAlive)
KW_MATHS_DECLARE(F_WeakRefCreate)
#undef KW_MATHS_DECLARE
