// Seeds of the script-source target: a jobsite script as the game ships them, and the broken forms
// the compile step must report (syntax errors, NUL bytes, bytes that are not UTF-8, CR LF line
// ends, a first line with both kinds of separator and dots in names).

#include "tests/support/SeedWriter.h"

#include <string>

int main(int argc, char** argv)
{
    bftest::SeedWriter out(argc, argv);
    out.Add("import plus\nimport Levels\n\nclass Site(plus.Level):\n    def __init__(self):\n"
            "        plus.Level.__init__(self)\n    def NextStaticCamera(self):\n        return 'Gate'\n\n"
            "def build():\n    level = Site()\n    plus.setLevel(level, 1)\n    plus.showLevel(level)\n"
            "    return level\n\ndetail = plus.LevelDetail()\ndetail.id = 1\nLevels.register(detail, build)\n");
    out.Add("Levels/Sub\\my.site.py\nx = 1\r\ny = 2\r\n");
    out.Add("def broken(:\n    pass\n");
    out.Add(std::string("x = 1\n\0y = 2\n", 13));
    out.Add("text = '\xff\xfe'\n");
    out.Add("");
    out.Add("if True:\n\tx = 1\n        y = 2\n");
    return out.Finish();
}
