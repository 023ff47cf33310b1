# Writes the bytes of the .mo file MO into the C++ source OUT as the TextCatalogue_Mo NAME of
# LANGUAGE (po/Catalogues.cmake runs it after msgfmt).
file(READ ${MO} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE ${OUT} "// Generated from ${MO} by po/EmbedMo.cmake; do not edit.\n"
                  "#include \"text/TextCatalogue.h\"\n\n"
                  "namespace {\nconst unsigned char kBytes[] = {\n${bytes}};\n}\n\n"
                  "extern const TextCatalogue_Mo ${NAME};\n"
                  "const TextCatalogue_Mo ${NAME} = {\"${LANGUAGE}\", kBytes, ${size}};\n")
