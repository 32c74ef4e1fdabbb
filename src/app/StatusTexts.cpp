/*
 * Each accessor converts its UTF-8 text to GBK on its first call, keeps it in a function-local
 * static, and returns a reference that stays valid for the program's life.
 */
#include "app/StatusTexts.h"

#include "platform/codepage/CodePage.h"

namespace vantrel {

const TextValue& EmptyNumberText() {
  static const TextValue text = GbkFromUtf8("请输入快递单号");
  return text;
}

const TextValue& EmptyNumberCaption() {
  static const TextValue text = GbkFromUtf8("单号为空");
  return text;
}

const TextValue& UnrecognisedNumberText() {
  static const TextValue text = GbkFromUtf8("无法识别单号，建议去官网查询或者暂无物流信息");
  return text;
}

const TextValue& NoTraceText() {
  static const TextValue text = GbkFromUtf8("单号错误或暂时无物流信息");
  return text;
}

}  // namespace vantrel
