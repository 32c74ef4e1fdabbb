// The stream component reached by name, with helpers that take a text
// through it in a charset.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/com/Com.h"
#include "platform/com/ComObject.h"

namespace vantrel {

class StreamTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(stream.Create("Adodb.Stream")); }

  // The bytes a text becomes in `charset`.
  ByteSet Encode(const char* charset, const std::u16string& text) {
    stream.Put("Type", Variant(2));
    EXPECT_TRUE(stream.Put("Charset", Variant::FromText(charset))) << charset;
    stream.CallNone("Open");
    stream.CallNone("WriteText", {Variant(text)});
    stream.Put("Position", Variant(0));
    stream.Put("Type", Variant(1));
    ByteSet bytes = stream.Call("Read").Bytes();
    stream.CallNone("Close");
    return bytes;
  }

  // The text bytes read as in `charset`, from byte `from`.
  std::u16string Decode(const char* charset, const ByteSet& bytes, int from = 0) {
    stream.Put("Type", Variant(1));
    stream.CallNone("Open");
    stream.CallNone("Write", {Variant(bytes)});
    stream.Put("Position", Variant(0));
    stream.Put("Type", Variant(2));
    stream.Put("Position", Variant(from));
    EXPECT_TRUE(stream.Put("Charset", Variant::FromText(charset))) << charset;
    std::u16string text = stream.Call("ReadText").ToWide();
    stream.CallNone("Close");
    return text;
  }

  ComEntry com;  // outlives the stream
  ComObject stream;
};

}  // namespace vantrel
