# CPack: the Debian package (scripts/package.sh) and, on Windows, an NSIS installer.
# The version is the project's own; the program reports the same through applicationVersion.
set(CPACK_PACKAGE_NAME zorv2velmar)
set(CPACK_PACKAGE_VENDOR "zorv2velmar developers")
set(CPACK_PACKAGE_CONTACT "${ZV_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY zorv2velmar)
set(CPACK_STRIP_FILES ON)

# Debian: dependencies come from the binary's own libraries (libfbclient2 among them); the
# platform plugins and the certificate authorities are loaded at run time, so they are named.
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZV_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ca-certificates")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The synopsis is CPACK_PACKAGE_DESCRIPTION_SUMMARY; CPack indents these lines and marks the blank one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[A desktop tool for the staff of a budget organisation: it logs on to the
Velmar ERP through its XML web service, fetches the procurement contracts of
a year, lets the user tag some of them, and transfers the tagged contracts
into the ZORV budget-accounting database (Firebird). Each contract is written
whole or not at all; the import log shows the outcome of every contract.

Перенос контрактов из ERP ВЕЛМАР в базу данных бюджетного учёта ЗОРВ:
вход в веб-сервис ВЕЛМАР, загрузка контрактов года, отметка нужных и их
перенос в БД ЗОРВ (Firebird). Каждый контракт записывается целиком или не
записывается вовсе; журнал импорта показывает итог по каждому контракту.]=])

# Windows: an installer with a start-menu entry (see the README's Windows recipe).
set(CPACK_NSIS_DISPLAY_NAME "Перенос документов ВЕЛМАР-ЗОРВ")
set(CPACK_NSIS_PACKAGE_NAME "zorv2velmar ${PROJECT_VERSION}")
set(CPACK_PACKAGE_EXECUTABLES zorv2velmar "Перенос документов ВЕЛМАР-ЗОРВ")

include(CPack)
