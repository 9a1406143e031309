<?xml version="1.0" encoding="UTF-8"?>
<!-- Tray tags of combined lists or palletized mailings: the standard tags,
     with the pallet that takes the tray printed large. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:fo="http://www.w3.org/1999/XSL/Format">
  <xsl:import href="im-tray-tag.xsl"/>

  <xsl:template name="pallet">
    <xsl:call-template name="line"><xsl:with-param name="text" select="mailer-area-8"/><xsl:with-param name="top" select="0.36"/><xsl:with-param name="left" select="1.6"/><xsl:with-param name="size" select="12"/></xsl:call-template>
  </xsl:template>
</xsl:stylesheet>
